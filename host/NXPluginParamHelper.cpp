/*
 * Reads page arguments without throwing on a wrong shape: each reader tests the JSON type first
 * and returns the caller's default when it does not fit. The forms that take a dictionary look the
 * key up through `member` and pass what they find to the same type test, so a missing key and a
 * wrong type end alike. Nothing is shared between calls but one constant null.
 */
#include "host/NXPluginParamHelper.h"
#include "platform/foundation/NumberCast.h"

#include <cmath>
#include <limits>

using Json = NXPluginParamHelper::Json;

const Json& NXPluginParamHelper::member(const Json& dict, const std::string& key) {
  // Static because a reference to it is returned; a local would be gone by the time the caller
  // reads it. Being null, it fails every type test and so leads to the default.
  static const Json absent;
  if (!dict.is_object()) return absent;
  auto found = dict.find(key);
  return found == dict.end() ? absent : *found;
}

std::string NXPluginParamHelper::getStringValue(const Json& value) {
  return getStringValue_defalut(value, "");
}

std::string NXPluginParamHelper::getStringValue_defalut(const Json& value,
                                                        const std::string& fallback) {
  return value.is_string() ? value.get<std::string>() : fallback;
}

std::string NXPluginParamHelper::getStringValueInDict_forKey(const Json& dict,
                                                             const std::string& key) {
  return getStringValue(member(dict, key));
}

std::string NXPluginParamHelper::getStringValueInDict_forKey_defalut(const Json& dict,
                                                                     const std::string& key,
                                                                     const std::string& fallback) {
  return getStringValue_defalut(member(dict, key), fallback);
}

bool NXPluginParamHelper::getBoolValue_defalut(const Json& value, bool fallback) {
  return value.is_boolean() ? value.get<bool>() : fallback;
}

bool NXPluginParamHelper::getBoolValueInDict_forKey_defalut(const Json& dict,
                                                            const std::string& key, bool fallback) {
  return getBoolValue_defalut(member(dict, key), fallback);
}

double NXPluginParamHelper::getFloatValue_defalut(const Json& value, double fallback) {
  // Accepts integers as well, so 3 reads as 3.0; a number inside a string, such as "3", gives the
  // default.
  return value.is_number() ? value.get<double>() : fallback;
}

double NXPluginParamHelper::getFloatValueInDict_forKey_defalut(const Json& dict,
                                                               const std::string& key,
                                                               double fallback) {
  return getFloatValue_defalut(member(dict, key), fallback);
}

long NXPluginParamHelper::getIntValue_defalut(const Json& value, long fallback) {
  // Whole numbers are taken directly, since a detour through double would lose digits above 2^53.
  if (value.is_number_integer()) return value.get<long>();
  if (!value.is_number_float()) return fallback;
  double number = value.get<double>();
  // Beyond the range there is no whole number to read: the default, not a saturated end.
  if (!std::isfinite(number) || std::fabs(number) >= 9.2e18) return fallback;
  return nx_saturate<long>(number);
}

Json NXPluginParamHelper::getJSONValue_defalut(const Json& value, const Json& fallback) {
  // Arrays do not count as objects here and give the default.
  return value.is_object() ? value : fallback;
}

Json NXPluginParamHelper::getJSONValueInDict_forKey(const Json& dict, const std::string& key) {
  // The default is null, so a caller can tell a missing object from an empty one.
  return getJSONValue_defalut(member(dict, key), Json());
}

Json NXPluginParamHelper::getArrayValueInDict_forKey_defalut(const Json& dict,
                                                             const std::string& key,
                                                             const Json& fallback) {
  // Held by reference, so an array is copied only once, on return.
  const Json& value = member(dict, key);
  return value.is_array() ? value : fallback;
}

long NXPluginParamHelper::getEnumValue_inMap_defautValue(const Json& value, const Json& map,
                                                         long fallback) {
  if (!value.is_string()) return fallback;
  // With the map {"low": 1}, "low" gives 1. An unknown text, or an entry that is not a number,
  // gives the default.
  return getIntValue_defalut(member(map, value.get<std::string>()), fallback);
}
