#pragma once

#include <nlohmann/json.hpp>

#include "platform/objc/NSObject.h"

// Device facts the picker's pages lay themselves out by. Any thread.
class ZVTZCommonTools : public NSObject {
  OBJC_CLASS(ZVTZCommonTools, NSObject);

  // A screen with a notch (and a home indicator below it).
  static bool tz_isIPhoneX();
  // Points: 44 under a notch, else 20.
  static double tz_statusBarHeight();
  // The application's info dictionary; an empty object without one.
  static nlohmann::ordered_json tz_getInfoDictionary();
  // "CFBundleDisplayName", else "CFBundleName", else empty: how texts name the application.
  static std::string tz_appName();
};
