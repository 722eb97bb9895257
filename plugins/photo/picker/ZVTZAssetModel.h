#pragma once

#include <string>

#include "platform/graphics/UIImage.h"
#include "platform/photos/PHAsset.h"

enum ZVTZAssetModelMediaType : unsigned long {
  ZVTZAssetModelMediaTypePhoto = 0,
  ZVTZAssetModelMediaTypeLivePhoto = 1,
  ZVTZAssetModelMediaTypePhotoGif = 2,
  ZVTZAssetModelMediaTypeVideo = 3,
  ZVTZAssetModelMediaTypeAudio = 4,
};

// One library asset as the picker shows it.
class ZVTZAssetModel : public NSObject {
  OBJC_CLASS(ZVTZAssetModel, NSObject);

  static Ref<ZVTZAssetModel> modelWithAsset_type(const Ref<PHAsset>& asset, unsigned long type);
  // A video whose subtypes are exactly the high-frame-rate flag is marked slow motion.
  static Ref<ZVTZAssetModel> modelWithAsset_type_timeLength(const Ref<PHAsset>& asset,
                                                            unsigned long type,
                                                            const std::string& timeLength);

  Ref<PHAsset> asset;
  bool isSelected = false;
  unsigned long type = ZVTZAssetModelMediaTypePhoto;
  bool needOscillatoryAnimation = false;
  std::string timeLength;
  Ref<UIImage> cachedImage;
  // Made by the editor; replaces the asset's own picture wherever present.
  Ref<UIImage> editedImage;
  bool isSlowMotionVideo = false;
};
