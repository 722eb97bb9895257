/*
 * Builds the picker's models from library assets. The longer factory goes through the shorter one,
 * then adds the time text and the slow motion mark.
 */
#include "plugins/photo/picker/ZVTZAssetModel.h"

#include "platform/objc/ClassBuilder.h"

OBJC_IMPLEMENT(ZVTZAssetModel) {}

Ref<ZVTZAssetModel> ZVTZAssetModel::modelWithAsset_type(const Ref<PHAsset>& asset,
                                                        unsigned long type) {
  auto model = objc_new<ZVTZAssetModel>();
  model->asset = asset;
  model->type = type;
  return model;
}

Ref<ZVTZAssetModel> ZVTZAssetModel::modelWithAsset_type_timeLength(const Ref<PHAsset>& asset,
                                                                   unsigned long type,
                                                                   const std::string& timeLength) {
  auto model = modelWithAsset_type(asset, type);
  model->timeLength = timeLength;
  // A null asset is tested before its subtypes are read, so it gives an unmarked model instead of
  // a null dereference.
  model->isSlowMotionVideo = type == ZVTZAssetModelMediaTypeVideo && asset != nullptr &&
                             asset->mediaSubtypes() == PHAssetMediaSubtypeVideoHighFrameRate;
  return model;
}
