#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

// What the location modules read from the application's info dictionary (MVRInfoDictionary:
// APP_DIR/Info.plist, absent or unreadable gives an empty dictionary). Main thread.
class NXLocationInfo {
 public:
  static const nlohmann::ordered_json& infoDictionary();
  // "UIBackgroundModes" is an array that holds "location".
  static bool allowsBackgroundLocationUpdates();
  // "NSLocationAlwaysUsageDescription" has a value: 1, else 0.
  static long locationDescription();
  // "amap" {"appkey"}: the map SDK's service key, or empty.
  static std::string amapKey();
  // The application's setting "mapPrivacyConsent" (default true): whether the user agreed to
  // the map SDK's privacy terms.
  static bool mapPrivacyConsent();
  // Tests give the dictionary in place of the file; nullopt goes back to the file.
  static void overrideForTesting(std::optional<nlohmann::ordered_json> dictionary);
};
