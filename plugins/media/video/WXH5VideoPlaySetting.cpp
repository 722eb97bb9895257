/*
 * Creates a setting with its defaults, then reads the page's options into it.
 */
#include "plugins/media/video/WXH5VideoPlaySetting.h"

#include "platform/objc/ClassBuilder.h"

OBJC_IMPLEMENT(WXH5VideoPlaySetting) {}

Ref<WXH5VideoPlaySetting> WXH5VideoPlaySetting::settingWithOptions(const Json& options) {
  Ref<WXH5VideoPlaySetting> setting = objc_new<WXH5VideoPlaySetting>();
  setting->initWithOptions(options);
  return setting;
}
