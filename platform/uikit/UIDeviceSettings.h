// The device the stand-in pretends to be. Tests and the application manifest's "device"
// object set it from JSON. Every key is optional; a value of the wrong type or out of range
// counts as absent and leaves that setting as it was. The defaults describe a current phone.
//
//   key                        value                                         default
//   "idiom"                    "phone" or "pad"                              "phone"
//   "systemName"               text                                          "iOS"
//   "systemVersion"            dotted version text, major first              "17.0"
//   "osGenerationCode"         integer: the host's OS generation code        2
//   "model", "name"            texts                                         "iPhone"
//   "screen"                   {"width", "height": portrait points > 0,      390 x 844, 3
//                               "scale": > 0}
//   "safeAreaInsets"           {"top", "left", "bottom", "right"}: points    47, 0, 34, 0
//                              >= 0 in portrait
//   "safeAreaInsetsLandscape"  the same in landscape                         0, 47, 21, 47
//   "sensors"                  {"accelerometer", "proximity", "rearCamera",  all true
//                               "frontCamera": booleans}
//   "tracking"                 {"status": 0-3, the current authorisation;    0
//                               "answer": 0-3, what the user answers to a    2
//                               request; "advertisingIdentifier": UUID text} a fixed UUID
//   "answersStatusBarAppearanceUpdate"  boolean: view controllers answer     true
//                              setNeedsStatusBarAppearanceUpdate
//   "apps"                     array of URL schemes of installed             none
//                              applications ("alipay", "weixin"); other
//                              values are skipped
//   "timeZone"                 IANA zone name ("Asia/Tokyo") of the tz       the process's
//                              database: local times and dates use it        zone
//   "language"                 the user's language code ("en", "zh-Hans")    "en"
//
// Main thread only, like the rest of the stand-in.
#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/uikit/UIKitTypes.h"

struct UIDeviceSettings {
  UIUserInterfaceIdiom idiom = UIUserInterfaceIdiomPhone;
  std::string systemName = "iOS";
  std::string systemVersion = "17.0";
  long osGenerationCode = 2;
  std::string model = "iPhone";
  std::string name = "iPhone";
  CGSize screenSize{390, 844};
  CGFloat screenScale = 3;
  UIEdgeInsets safeAreaInsets{47, 0, 34, 0};
  UIEdgeInsets safeAreaInsetsLandscape{0, 47, 21, 47};
  bool hasAccelerometer = true;
  bool hasProximitySensor = true;
  bool hasRearCamera = true;
  bool hasFrontCamera = true;
  // Tracking authorisation: 0 not determined, 1 restricted, 2 denied, 3 authorised.
  unsigned long trackingStatus = 0;
  unsigned long trackingAnswer = 2;
  std::string advertisingIdentifier = "6D92078A-8246-4BA4-AE5B-76104861E7DC";
  bool answersStatusBarAppearanceUpdate = true;
  // Lower case; what `UIApplication canOpenURL:` takes besides the system's own schemes.
  std::vector<std::string> installedAppSchemes;
  // Empty: the process's own zone.
  std::string timeZone;
  std::string language = "en";

  static UIDeviceSettings& current();
  static void resetForTesting();

  // Answers false, changing nothing, when `json` is not an object.
  bool applyJSON(const nlohmann::ordered_json& json);
  // The leading number of systemVersion ("17.0" gives 17), 0 when there is none.
  int majorSystemVersion() const;
  // Makes local time (localtime_r, mktime) follow the zone; refuses a name the tz database does
  // not hold. The empty name puts the process's own zone back.
  bool setTimeZone(const std::string& name);
  // Whether an installed application takes URLs of this scheme (any letter case).
  bool hasAppForScheme(const std::string& scheme) const;
};
