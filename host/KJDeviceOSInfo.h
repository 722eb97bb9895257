#pragma once

#include "platform/objc/NSObject.h"

// The host's view of the operating system: `systemVersion` answers its OS generation code
// (the device settings' "osGenerationCode"; the callers only tell 1 or lower from above 1).
class KJDeviceOSInfo : public NSObject {
  OBJC_CLASS(KJDeviceOSInfo, NSObject);

  static long systemVersion();
  // A screen with a notch: the device's portrait safe area leaves room for a home indicator.
  static bool zv_isIPhoneX();
};
