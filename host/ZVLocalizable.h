#pragma once

#include <nlohmann/json.hpp>
#include <string>

// Texts keyed by their English form: answered as they are unless a table overrides them.
class ZVLocalizable {
 public:
  static std::string devLocalizedStringForKey(const std::string& key);
  static std::string userLocalizedStringForKey(const std::string& key);
  // The user's language: the device setting "language" ("en" unless the manifest sets it).
  static std::string getLocalizable();
  // {"English text": "translation", ...}; replaces the current table.
  static void setTable(const nlohmann::ordered_json& table);

 private:
  static std::string lookUp(const std::string& key);
};
