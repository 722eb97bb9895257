/*
 * Reads and writes JSON containers with null treated the same as absent: a lookup answers with a
 * pointer into the container instead of a copy, and a write skips a null source.
 */
#include "plugins/location/nativemap/ZVExtend.h"

const ZVExtend::Json* ZVExtend::zv_safeObjectForKey(const Json& dictionary,
                                                    const std::string& key) {
  if (!dictionary.is_object()) return nullptr;
  auto found = dictionary.find(key);
  return found == dictionary.end() || found->is_null() ? nullptr : &*found;
}

const ZVExtend::Json* ZVExtend::zv_safeObjectForKey(const Json& array, std::size_t index) {
  if (!array.is_array() || index >= array.size() || array[index].is_null()) return nullptr;
  return &array[index];
}

void ZVExtend::zv_safeSetObject_forKey(Json& dictionary, const Json* object,
                                       const std::string& key) {
  if (object == nullptr || object->is_null()) return;
  // A null target may pass because operator[] turns it into an object; on a number, text or array
  // the same call with a text key would throw.
  if (!dictionary.is_object() && !dictionary.is_null()) return;
  dictionary[key] = *object;
}

void ZVExtend::zv_safeRemoveObjectForKey(Json& dictionary, const std::string& key) {
  if (dictionary.is_object()) dictionary.erase(key);
}

void ZVExtend::zv_safeAddObject(Json& array, const Json* object) {
  if (object == nullptr || object->is_null()) return;
  if (!array.is_array() && !array.is_null()) return;
  array.push_back(*object);
}
