/*
 * Reads location settings from the app's info dictionary, or from a replacement set for tests, and
 * the map consent from the current app's settings. Missing entries fall back to defaults.
 */
#include "plugins/location/NXLocationInfo.h"

#include "host/MVRAppContext.h"
#include "host/MVRCore.h"
#include "host/MVRInfoDictionary.h"
#include "host/NXPluginParamHelper.h"

using Json = nlohmann::ordered_json;

namespace {
std::optional<Json>& override() {
  static auto* dictionary = new std::optional<Json>;
  return *dictionary;
}

// Finding a key in a non-object yields end(), so look-ups can be chained: without "amap", the
// inner call gives null, the outer one null again, and amapKey an empty string. The static null
// keeps the returned reference valid.
const Json& member(const Json& object, const char* key) {
  static const Json absent;
  auto found = object.find(key);
  return found == object.end() ? absent : *found;
}
}  // namespace

const Json& NXLocationInfo::infoDictionary() {
  if (override()) return *override();
  return MVRInfoDictionary::main();
}

bool NXLocationInfo::allowsBackgroundLocationUpdates() {
  const Json& info = infoDictionary();
  const Json& modes = member(info, "UIBackgroundModes");
  if (!modes.is_array()) return false;
  for (const Json& mode : modes) {
    if (mode == "location") return true;
  }
  return false;
}

// Tests presence only: an empty description still gives 1.
long NXLocationInfo::locationDescription() {
  const Json& info = infoDictionary();
  return member(info, "NSLocationAlwaysUsageDescription").is_null() ? 0 : 1;
}

std::string NXLocationInfo::amapKey() {
  const Json& info = infoDictionary();
  const Json& key = member(member(info, "amap"), "appkey");
  return key.is_string() ? key.get<std::string>() : std::string();
}

bool NXLocationInfo::mapPrivacyConsent() {
  auto context = MVRCore::Instance()->currentApp();
  if (context == nullptr) return true;
  return NXPluginParamHelper::getBoolValueInDict_forKey_defalut(context->settings(),
                                                                "mapPrivacyConsent", true);
}

// Passing nullopt brings the main dictionary back.
void NXLocationInfo::overrideForTesting(std::optional<Json> dictionary) {
  override() = std::move(dictionary);
}
