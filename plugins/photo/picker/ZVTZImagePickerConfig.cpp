/*
 * Builds the one configuration object on first use, hands each caller the same reference, and can
 * put its fields back to their defaults.
 */
#include "plugins/photo/picker/ZVTZImagePickerConfig.h"

#include "platform/objc/ClassBuilder.h"

OBJC_IMPLEMENT(ZVTZImagePickerConfig) {}

Ref<ZVTZImagePickerConfig> ZVTZImagePickerConfig::sharedInstance() {
  static const Ref<ZVTZImagePickerConfig> config = objc_new<ZVTZImagePickerConfig>();
  return config;
}

// Writes into the existing object, so references handed out earlier see the defaults too.
void ZVTZImagePickerConfig::resetForTesting() {
  auto config = sharedInstance();
  config->allowPickingVideo = true;
  config->allowPickingImage = true;
  config->showSelectedIndex = false;
  config->showPhotoCannotSelectLayer = false;
  config->gifPreviewMaxImagesCount = 200;
  config->preferredLanguage.clear();
}
