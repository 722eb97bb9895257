#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "platform/contacts/ABTypes.h"

// The W3C contact vocabulary and its address book counterparts: field names, sub-fields,
// field sets (field -> list of wanted sub-fields, or null for a field without any) and the
// type words of labels. Every table is built once and kept for the process; any thread.
class NXContactFields {
 public:
  using Json = nlohmann::ordered_json;

  // W3C name -> record property; -1 for the known names without one ("pref", "id") and for
  // the component names, which `componentKeyOf` maps.
  static bool isW3CName(const std::string& name);
  static ABPropertyID propertyOf(const std::string& name);
  // "streetAddress" -> the street key, "value"/"type" of an instant-message entry -> the
  // user name / service key (`ims`); empty when the name is no component.
  static const char* componentKeyOf(const std::string& name, bool ims);
  // "displayName", "categories", "formatted".
  static bool isAnswerOnlyName(const std::string& name);
  // The sub-field list of a field ("name", "addresses", ...); null when it has none.
  static const Json& subFieldsOf(const std::string& field);

  static const Json& defaultFields();
  // Wanted names ("name.givenName", "phoneNumbers", "*") -> field set; nullopt for anything
  // but an array and for a set that ends empty.
  static std::optional<Json> calcReturnFields(const Json& wanted);

  // Type word -> label; nullopt for null or a value that is not a text.
  static std::optional<std::string> convertContactTypeToPropertyLabel(const Json& type);
  // Label -> type word; nullopt without a label.
  static std::optional<std::string> convertPropertyLabelToContactType(
      const std::optional<std::string>& label);
  static bool isValidW3ContactType(const std::string& type);
  // True for the sub-field "type", whose values are converted to labels and back.
  static bool needsConversion(const std::string& subField) { return subField == "type"; }
};
