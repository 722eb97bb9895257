/*
 * Answers settings from two layers, stored values first and registered defaults second, both
 * guarded by one mutex. The typed readers convert the copy that objectForKey returns, so they hold
 * no lock while converting. A change updates the stored values and writes the whole object out
 * before the lock is released, so file writes happen in the order of the changes.
 */
#include "platform/foundation/NSUserDefaults.h"

#include <cmath>
#include <limits>

#include "platform/foundation/NumberCast.h"
#include "platform/foundation/PropertyList.h"

using Json = nlohmann::ordered_json;

NSUserDefaults& NSUserDefaults::standardUserDefaults() {
  static NSUserDefaults* defaults = new NSUserDefaults;  // outlives worker threads at exit
  return *defaults;
}

void NSUserDefaults::setStoragePath(const std::string& path) {
  // Read before locking, so the file access does not hold up threads that are reading settings.
  std::optional<Json> loaded = PropertyList::readFile(path);
  std::lock_guard lock(mutex_);
  path_ = path;
  // A root that is not a dictionary counts as no values, since the keyed lookups need an object.
  // Values set earlier in memory are replaced either way.
  values_ = loaded && loaded->is_object() ? std::move(*loaded) : Json::object();
}

void NSUserDefaults::registerDefaults(const nlohmann::ordered_json& defaults) {
  if (!defaults.is_object()) return;
  std::lock_guard lock(mutex_);
  // Merges by key: a later registration replaces the same key and leaves the others alone.
  registered_.update(defaults);
}

nlohmann::ordered_json NSUserDefaults::objectForKey(const std::string& key) const {
  std::lock_guard lock(mutex_);
  // Presence decides, not the value: a stored false or 0 still hides a registered default.
  if (auto found = values_.find(key); found != values_.end()) return *found;
  if (auto found = registered_.find(key); found != registered_.end()) return *found;
  return nullptr;
}

void NSUserDefaults::setObject(const nlohmann::ordered_json& value, const std::string& key) {
  std::lock_guard lock(mutex_);
  if (value.is_null()) {
    values_.erase(key);
  } else {
    values_[key] = value;
  }
  persistLocked();
}

void NSUserDefaults::removeObjectForKey(const std::string& key) {
  setObject(nullptr, key);
}

std::string NSUserDefaults::stringForKey(const std::string& key) const {
  const Json value = objectForKey(key);
  return value.is_string() ? value.get<std::string>() : std::string();
}

long long NSUserDefaults::integerForKey(const std::string& key) const {
  const Json value = objectForKey(key);
  if (value.is_boolean()) return value.get<bool>() ? 1 : 0;
  // Integers skip the double conversion below, which would lose digits beyond 2^53.
  if (!value.is_number_float()) return value.is_number() ? value.get<long long>() : 0;
  // Truncated like the device; out of range saturates instead of overflowing.
  return nx_saturate<long long>(value.get<double>());
}

bool NSUserDefaults::boolForKey(const std::string& key) const {
  const Json value = objectForKey(key);
  if (value.is_boolean()) return value.get<bool>();
  return value.is_number() && value.get<double>() != 0;
}

double NSUserDefaults::doubleForKey(const std::string& key) const {
  const Json value = objectForKey(key);
  if (value.is_boolean()) return value.get<bool>() ? 1 : 0;
  return value.is_number() ? value.get<double>() : 0;
}

bool NSUserDefaults::synchronize() {
  std::lock_guard lock(mutex_);
  return persistLocked();
}

bool NSUserDefaults::persistLocked() const {
  if (path_.empty()) return true;
  // Binary, as the device stores its preference files; readable by the application alone, as
  // it holds the user's data in the clear (the last position among them).
  return PropertyList::writeFile(path_, values_, PropertyList::Format::binary, 0600);
}
