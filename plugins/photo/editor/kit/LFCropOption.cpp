/*
 * Reads the option from the shared manager afresh on each call, so nothing is cached here; a null
 * option counts as not cropping and as keeping its size.
 */
#include "plugins/photo/editor/kit/LFCropOption.h"

#include "plugins/photo/picker/ZVTZImageManager.h"

bool lf_isCropModeOption(const Ref<NXBaseOption>& option) {
  return option != nullptr && option->crop.is_object() && option->cropWidth >= 1 &&
         option->cropHeight >= 1;
}

bool lf_serviceInCropMode() {
  return lf_isCropModeOption(ZVTZImageManager::manager()->option);
}

bool lf_serviceOptionKeepsSize() {
  const auto& option = ZVTZImageManager::manager()->option;
  return option == nullptr || !option->resize;
}
