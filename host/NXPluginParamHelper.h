#pragma once

#include <nlohmann/json.hpp>
#include <string>

// Typed readers of page arguments. A missing value, or one of the wrong type, reads as the
// default; numbers convert between integer and floating forms.
class NXPluginParamHelper {
 public:
  using Json = nlohmann::ordered_json;

  static std::string getStringValue(const Json& value);
  static std::string getStringValue_defalut(const Json& value, const std::string& fallback);
  static std::string getStringValueInDict_forKey(const Json& dict, const std::string& key);
  static std::string getStringValueInDict_forKey_defalut(const Json& dict, const std::string& key,
                                                         const std::string& fallback);
  static bool getBoolValue_defalut(const Json& value, bool fallback);
  static bool getBoolValueInDict_forKey_defalut(const Json& dict, const std::string& key,
                                                bool fallback);
  static double getFloatValue_defalut(const Json& value, double fallback);
  static double getFloatValueInDict_forKey_defalut(const Json& dict, const std::string& key,
                                                   double fallback);
  static long getIntValue_defalut(const Json& value, long fallback);
  static Json getJSONValue_defalut(const Json& value, const Json& fallback);
  static Json getJSONValueInDict_forKey(const Json& dict, const std::string& key);
  static Json getArrayValueInDict_forKey_defalut(const Json& dict, const std::string& key,
                                                 const Json& fallback);
  // The number a text maps to in `map` (text -> number); the default otherwise.
  static long getEnumValue_inMap_defautValue(const Json& value, const Json& map, long fallback);

 private:
  static const Json& member(const Json& dict, const std::string& key);
};
