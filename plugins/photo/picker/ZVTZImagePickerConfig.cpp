#include "plugins/photo/picker/ZVTZImagePickerConfig.h"

#include "platform/objc/ClassBuilder.h"

OBJC_IMPLEMENT(ZVTZImagePickerConfig) {}

Ref<ZVTZImagePickerConfig> ZVTZImagePickerConfig::sharedInstance() {
  static const Ref<ZVTZImagePickerConfig> config = objc_new<ZVTZImagePickerConfig>();
  return config;
}
