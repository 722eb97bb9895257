#pragma once

#include <cstddef>
#include <nlohmann/json.hpp>
#include <string>

// Nil-safe access to the page's dictionaries and arrays: a missing key, an index out of
// range, a null value or a container of another kind all read as nothing.
class ZVExtend {
 public:
  using Json = nlohmann::ordered_json;

  // The element, or null when there is none (the pointer lives as long as the container).
  static const Json* zv_safeObjectForKey(const Json& dictionary, const std::string& key);
  static const Json* zv_safeObjectForKey(const Json& array, std::size_t index);
  // Sets only a present, non-null object on a dictionary (a null dictionary becomes one).
  static void zv_safeSetObject_forKey(Json& dictionary, const Json* object, const std::string& key);
  static void zv_safeRemoveObjectForKey(Json& dictionary, const std::string& key);
  // Appends only a present, non-null object to an array (a null array becomes one).
  static void zv_safeAddObject(Json& array, const Json* object);
};
