#pragma once

#include "plugins/media/video/H5VideoPlaySetting.h"

// The options of a player on a native-rendered page: camel-case keys, no position, and no
// loading indicator until a non-empty options dictionary is read.
class WXH5VideoPlaySetting : public H5VideoPlaySetting {
  OBJC_CLASS(WXH5VideoPlaySetting, H5VideoPlaySetting);

  WXH5VideoPlaySetting() : H5VideoPlaySetting(true) {}
  static Ref<WXH5VideoPlaySetting> settingWithOptions(const Json& options);
};
