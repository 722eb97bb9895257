#pragma once

#include <string>
#include <vector>

#include "platform/photos/PHFetchResult.h"
#include "plugins/photo/picker/ZVTZAssetModel.h"

// One album as the picker lists it. The asset service builds it; `models` only when asked.
class ZVTZAlbumModel : public NSObject {
  OBJC_CLASS(ZVTZAlbumModel, NSObject);

  const std::string& name() const { return name_; }
  void setName(std::string name) { name_ = std::move(name); }

  // Stores the result; with `needFetchAssets` builds the models (allowed kinds from the
  // picker configuration) and counts the selection among them.
  void setResult_needFetchAssets(const Ref<PHFetchResult>& result, bool needFetchAssets);
  void setSelectedModels(std::vector<Ref<ZVTZAssetModel>> selected);
  // How many of `models` are selected, by asset.
  void checkSelectedModels();

  long count = 0;
  Ref<PHFetchResult> result;
  std::vector<Ref<ZVTZAssetModel>> models;
  bool hasModels = false;
  std::vector<Ref<ZVTZAssetModel>> selectedModels;
  bool hasSelectedModels = false;
  unsigned long selectedCount = 0;
  bool isCameraRoll = false;

 private:
  std::string name_;
};
