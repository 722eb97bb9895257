/*
 * Looks texts up in one process-wide table and falls back to the key itself. Both public lookups
 * share the same path, and a mutex covers reads and replacement, so a reader sees either the old
 * table or the new one.
 */
#include "host/ZVLocalizable.h"

#include <mutex>

#include "platform/uikit/UIDeviceSettings.h"

namespace {
std::mutex& tableLock() {
  static std::mutex lock;
  return lock;
}
nlohmann::ordered_json& table() {
  static auto* texts = new nlohmann::ordered_json(nlohmann::ordered_json::object());
  return *texts;
}
}  // namespace

std::string ZVLocalizable::lookUp(const std::string& key) {
  std::lock_guard guard(tableLock());
  auto found = table().find(key);
  // An entry that is not a string counts as missing.
  return found != table().end() && found->is_string() ? found->get<std::string>() : key;
}

std::string ZVLocalizable::devLocalizedStringForKey(const std::string& key) {
  return lookUp(key);
}
std::string ZVLocalizable::userLocalizedStringForKey(const std::string& key) {
  return lookUp(key);
}

void ZVLocalizable::setTable(const nlohmann::ordered_json& texts) {
  std::lock_guard guard(tableLock());
  // Anything but an object clears all overrides.
  table() = texts.is_object() ? texts : nlohmann::ordered_json::object();
}

std::string ZVLocalizable::getLocalizable() {
  return UIDeviceSettings::current().language;
}
