/*
 * Holds one process-wide set of device settings and merges JSON into it. applyJSON hands each key
 * to a small reader that writes its target only when the value has the right type and range, so
 * repeated calls build on each other and bad values leave earlier ones standing. The time zone is
 * the exception to plain storage: setTimeZone also changes the process's TZ variable, so it must
 * be undone before the settings are replaced.
 */
#include "platform/uikit/UIDeviceSettings.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <optional>

#include "platform/foundation/ASCIIText.h"
#include "platform/foundation/NSUUID.h"

namespace {

using Json = nlohmann::ordered_json;

// The pointer leads into `object` and is good only while that JSON lives unchanged. Null means the
// key is absent.
const Json* member(const Json& object, const char* key) {
  auto found = object.find(key);
  return found == object.end() ? nullptr : &*found;
}

// Empty text counts as absent, so a text setting cannot be blanked from JSON.
void readText(const Json& object, const char* key, std::string& target) {
  const Json* value = member(object, key);
  if (value != nullptr && value->is_string() && !value->get<std::string>().empty()) {
    target = value->get<std::string>();
  }
}

void readBool(const Json& object, const char* key, bool& target) {
  const Json* value = member(object, key);
  if (value != nullptr && value->is_boolean()) target = value->get<bool>();
}

// Only finite numbers of at least `minimum` (or above it when `strict`) are taken.
void readNumber(const Json& object, const char* key, double minimum, bool strict, double& target) {
  const Json* value = member(object, key);
  if (value == nullptr || !value->is_number()) return;
  const double number = value->get<double>();
  // The finite test is needed for NaN, which would pass both comparisons. With minimum 0, a screen
  // width of 0 is refused (strict) while an inset of 0 is taken.
  if (!std::isfinite(number) || number < minimum || (strict && number == minimum)) return;
  target = number;
}

// Takes JSON integers only: 2 is read, 2.0 is not. With the range 0 to 3, a value of 4 leaves the
// target alone.
template <class Integer>
void readInteger(const Json& object, const char* key, long minimum, long maximum, Integer& target) {
  const Json* value = member(object, key);
  if (value == nullptr || !value->is_number_integer()) return;
  // Large unsigned values would wrap into the range when read as signed.
  if (value->is_number_unsigned() &&
      value->get<unsigned long>() > static_cast<unsigned long>(maximum)) {
    return;
  }
  const long number = value->get<long>();
  if (number >= minimum && number <= maximum) target = static_cast<Integer>(number);
}

void readSchemes(const Json& object, const char* key, std::vector<std::string>& target) {
  const Json* value = member(object, key);
  if (value == nullptr || !value->is_array()) return;
  // An array replaces the whole list instead of adding to it, so an empty array removes all
  // schemes. Entries are stored in lower case because hasAppForScheme compares them with a lowered
  // scheme.
  target.clear();
  for (const Json& scheme : *value) {
    if (scheme.is_string() && !scheme.get_ref<const std::string&>().empty()) {
      target.push_back(ASCIIText::lowercased(scheme.get_ref<const std::string&>()));
    }
  }
}

// Each side is read by itself: {"top": 20} changes the top and keeps the other three.
void readInsets(const Json& object, const char* key, UIEdgeInsets& target) {
  const Json* value = member(object, key);
  if (value == nullptr || !value->is_object()) return;
  readNumber(*value, "top", 0, false, target.top);
  readNumber(*value, "left", 0, false, target.left);
  readNumber(*value, "bottom", 0, false, target.bottom);
  readNumber(*value, "right", 0, false, target.right);
}

}  // namespace

UIDeviceSettings& UIDeviceSettings::current() {
  static UIDeviceSettings settings;
  return settings;
}

// The zone goes back first: the assignment empties timeZone, and setTimeZone("") would then return
// early and leave TZ changed.
void UIDeviceSettings::resetForTesting() {
  current().setTimeZone("");
  current() = UIDeviceSettings();
}

// The zone is process-wide (the TZ variable), as the device's is; the process's own is kept to
// be put back.
bool UIDeviceSettings::setTimeZone(const std::string& name) {
  // Captured once, on the first call and before any setenv below. The optional tells an unset TZ
  // from one set to empty text, so each can be put back as it was.
  static const std::optional<std::string> original = [] {
    const char* tz = std::getenv("TZ");
    return tz == nullptr ? std::nullopt : std::optional<std::string>(tz);
  }();
  if (name.empty()) {
    // No zone is in force, so there is nothing to undo.
    if (timeZone.empty()) return true;
    if (original) {
      setenv("TZ", original->c_str(), 1);
    } else {
      unsetenv("TZ");
    }
  } else {
    const bool plain = std::all_of(name.begin(), name.end(), [](unsigned char c) {
      return std::isalnum(c) || c == '/' || c == '_' || c == '-' || c == '+';
    });
    // With an error code the file test answers false on failure instead of throwing. "Asia/Tokyo"
    // passes when the database has that file; "Asia" is a folder and is refused. A refusal returns
    // before TZ or timeZone is touched.
    std::error_code error;
    if (!plain || name.front() == '/' || name.find("..") != std::string::npos ||
        !std::filesystem::is_regular_file("/usr/share/zoneinfo/" + name, error)) {
      return false;
    }
    setenv("TZ", name.c_str(), 1);
  }
  timeZone = name;
  // Makes the C library read TZ again; localtime_r need not do so by itself.
  tzset();
  return true;
}

bool UIDeviceSettings::applyJSON(const Json& json) {
  if (!json.is_object()) return false;
  if (const Json* idiomValue = member(json, "idiom"); idiomValue && idiomValue->is_string()) {
    if (*idiomValue == "phone") idiom = UIUserInterfaceIdiomPhone;
    if (*idiomValue == "pad") idiom = UIUserInterfaceIdiomPad;
  }
  readText(json, "systemName", systemName);
  // The text must start with a digit, so that majorSystemVersion finds a number in it.
  if (const Json* version = member(json, "systemVersion");
      version && version->is_string() && !version->get<std::string>().empty() &&
      std::isdigit(static_cast<unsigned char>(version->get<std::string>().front()))) {
    systemVersion = version->get<std::string>();
  }
  readInteger(json, "osGenerationCode", -1000, 1000, osGenerationCode);
  readText(json, "model", model);
  readText(json, "name", name);
  if (const Json* screen = member(json, "screen"); screen && screen->is_object()) {
    readNumber(*screen, "width", 0, true, screenSize.width);
    readNumber(*screen, "height", 0, true, screenSize.height);
    readNumber(*screen, "scale", 0, true, screenScale);
  }
  readInsets(json, "safeAreaInsets", safeAreaInsets);
  readInsets(json, "safeAreaInsetsLandscape", safeAreaInsetsLandscape);
  if (const Json* sensors = member(json, "sensors"); sensors && sensors->is_object()) {
    readBool(*sensors, "accelerometer", hasAccelerometer);
    readBool(*sensors, "proximity", hasProximitySensor);
    readBool(*sensors, "rearCamera", hasRearCamera);
    readBool(*sensors, "frontCamera", hasFrontCamera);
  }
  if (const Json* tracking = member(json, "tracking"); tracking && tracking->is_object()) {
    readInteger(*tracking, "status", 0, 3, trackingStatus);
    readInteger(*tracking, "answer", 0, 3, trackingAnswer);
    std::string identifier;
    readText(*tracking, "advertisingIdentifier", identifier);
    // Stored in the form UUIDString writes, not as typed; text that gives no UUID keeps the
    // earlier identifier.
    if (auto uuid = NSUUID::fromString(identifier)) advertisingIdentifier = uuid->UUIDString();
  }
  readBool(json, "answersStatusBarAppearanceUpdate", answersStatusBarAppearanceUpdate);
  readSchemes(json, "apps", installedAppSchemes);
  // Not read through readText, since an empty name has a meaning here: it restores the process's
  // own zone.
  if (const Json* zone = member(json, "timeZone"); zone && zone->is_string()) {
    setTimeZone(zone->get<std::string>());
  }
  readText(json, "language", language);
  return true;
}

int UIDeviceSettings::majorSystemVersion() const {
  int major = 0;
  for (char c : systemVersion) {
    // Stops at the first non-digit: "17.0" goes 1, 17, then ends at the dot. The bound keeps long
    // digit runs from overflowing: a further digit is added only up to 100000, so the result is at
    // most 1000009.
    if (!std::isdigit(static_cast<unsigned char>(c)) || major > 100000) break;
    major = major * 10 + (c - '0');
  }
  return major;
}

bool UIDeviceSettings::hasAppForScheme(const std::string& scheme) const {
  const std::string lower = ASCIIText::lowercased(scheme);
  return std::find(installedAppSchemes.begin(), installedAppSchemes.end(), lower) !=
         installedAppSchemes.end();
}
