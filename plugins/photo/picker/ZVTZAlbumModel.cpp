/*
 * Holds an album's fetch result and counts how many of its assets are selected. The selection may
 * be stored before or after the asset models are built, so both setters can start the count.
 */
#include "plugins/photo/picker/ZVTZAlbumModel.h"

#include "platform/objc/ClassBuilder.h"
#include "plugins/photo/picker/ZVTZImageManager.h"

OBJC_IMPLEMENT(ZVTZAlbumModel) {}

void ZVTZAlbumModel::setResult_needFetchAssets(const Ref<PHFetchResult>& fetched,
                                               bool needFetchAssets) {
  result = fetched;
  if (!needFetchAssets) return;
  ZVTZImageManager::manager()->getAssetsFromFetchResult_completion(
      fetched, [this](std::vector<Ref<ZVTZAssetModel>> built) {
        models = std::move(built);
        hasModels = true;
      });
  if (hasSelectedModels) checkSelectedModels();
}

void ZVTZAlbumModel::setSelectedModels(std::vector<Ref<ZVTZAssetModel>> selected) {
  selectedModels = std::move(selected);
  hasSelectedModels = true;
  if (hasModels) checkSelectedModels();
}

void ZVTZAlbumModel::checkSelectedModels() {
  std::vector<Ref<PHAsset>> selectedAssets;
  // Collects assets, not models, so a different model object for the same asset still counts as
  // selected.
  for (const auto& model : selectedModels) {
    if (model != nullptr) selectedAssets.push_back(model->asset);
  }
  auto manager = ZVTZImageManager::manager();
  // Starts from zero because the count is repeated whenever the models or the selection are set.
  selectedCount = 0;
  for (const auto& model : models) {
    if (model != nullptr && manager->isAssetsArray_containAsset(selectedAssets, model->asset)) {
      ++selectedCount;
    }
  }
}
