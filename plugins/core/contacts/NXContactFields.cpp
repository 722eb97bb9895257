/*
 * Translates between W3C contact names and address book properties, component keys and labels,
 * using constant tables searched from top to bottom. calcReturnFields turns a page's list of
 * wanted names into the field set that steers extraction and search: it splits each name at its
 * dot, checks the parts against the tables and merges them by field. The label conversions serve
 * both directions, from type word to label and from label to type word. Function-local statics
 * hold the JSON tables, so references to them stay valid for the life of the process.
 */
#include "plugins/core/contacts/NXContactFields.h"

#include <cstdio>
#include <utility>

#include "platform/foundation/ASCIIText.h"

using Json = nlohmann::ordered_json;

namespace {
// "name" is the organization's name here, as a sub-field of "organizations"; a person's "name" is
// a group of sub-fields and must be handled before any lookup in this table. Matching is exact,
// including case.
constexpr std::pair<const char*, ABPropertyID> kProperties[] = {
    {"nickname", kABPersonNicknameProperty},
    {"givenName", kABPersonFirstNameProperty},
    {"familyName", kABPersonLastNameProperty},
    {"middleName", kABPersonMiddleNameProperty},
    {"honorificPrefix", kABPersonPrefixProperty},
    {"honorificSuffix", kABPersonSuffixProperty},
    {"phoneNumbers", kABPersonPhoneProperty},
    {"emails", kABPersonEmailProperty},
    {"urls", kABPersonURLProperty},
    {"addresses", kABPersonAddressProperty},
    {"ims", kABPersonInstantMessageProperty},
    {"organizations", kABPersonOrganizationProperty},
    {"name", kABPersonOrganizationProperty},
    {"title", kABPersonJobTitleProperty},
    {"department", kABPersonDepartmentProperty},
    {"birthday", kABPersonBirthdayProperty},
    {"note", kABPersonNoteProperty},
};

// Only addresses use these keys; the two instant-message components are handled in componentKeyOf.
constexpr std::pair<const char*, const char*> kAddressKeys[] = {
    {"streetAddress", kABPersonAddressStreetKey}, {"locality", kABPersonAddressCityKey},
    {"region", kABPersonAddressStateKey},         {"postalCode", kABPersonAddressZIPKey},
    {"country", kABPersonAddressCountryKey},
};

// Component keys, the instant-message ones and "pref"/"id" are W3C names too.
constexpr const char* kOtherNames[] = {"value", "type", "pref", "id"};

// Keys must be lower case, because the word is lowered before it is compared. A word without a row
// becomes the "other" label.
constexpr std::pair<const char*, const char*> kTypeToLabel[] = {
    {"work", kABWorkLabel},
    {"home", kABHomeLabel},
    {"other", kABOtherLabel},
    {"mobile", kABPersonPhoneMobileLabel},
    {"pager", kABPersonPhonePagerLabel},
    {"aim", kABPersonInstantMessageServiceAIM},
    {"icq", kABPersonInstantMessageServiceICQ},
    {"msn", kABPersonInstantMessageServiceMSN},
    {"yahoo", kABPersonInstantMessageServiceYahoo},
    {"profile", kABPersonHomePageLabel},
};

// Several labels share one word: both fax labels give "fax", and Jabber gives "other" like the
// plain other label. A type word therefore does not always tell which label it came from.
constexpr std::pair<const char*, const char*> kLabelToType[] = {
    {kABPersonPhoneMobileLabel, "mobile"},
    {kABPersonPhoneHomeFAXLabel, "fax"},
    {kABPersonPhoneWorkFAXLabel, "fax"},
    {kABPersonPhonePagerLabel, "pager"},
    {kABHomeLabel, "home"},
    {kABWorkLabel, "work"},
    {kABOtherLabel, "other"},
    {kABPersonInstantMessageServiceAIM, "aim"},
    {kABPersonInstantMessageServiceICQ, "icq"},
    {kABPersonInstantMessageServiceJabber, "other"},
    {kABPersonInstantMessageServiceMSN, "msn"},
    {kABPersonInstantMessageServiceYahoo, "yahoo"},
    {kABPersonHomePageLabel, "profile"},
};

// The words a search may treat as a type. Each needs a row in kTypeToLabel, or its search would
// fall back to the "other" label.
constexpr const char* kValidSearchTypes[] = {"work", "home", "other", "mobile", "pager",
                                             "aim",  "icq",  "msn",   "yahoo"};

// A field listed here takes a list of sub-fields in a field set; calcReturnFields gives any other
// known field null. The order of names is the order in which a fully requested field is answered.
const Json& subFieldTable() {
  static const Json table = [] {
    const Json entries = Json::array({"type", "value", "pref"});
    return Json{
        {"name", Json::array({"givenName", "familyName", "middleName", "honorificPrefix",
                              "honorificSuffix", "formatted"})},
        {"addresses",
         Json::array({"streetAddress", "locality", "region", "postalCode", "country"})},
        {"organizations", Json::array({"name", "title", "department"})},
        {"phoneNumbers", entries},
        {"emails", entries},
        {"photos", entries},
        {"urls", entries},
        {"ims", Json::array({"value", "type"})},
    };
  }();
  return table;
}

// "a.b.c" -> ("a", "b"); further parts are ignored.
std::pair<std::string, std::optional<std::string>> splitName(const std::string& text) {
  const auto dot = text.find('.');
  if (dot == std::string::npos) return {text, std::nullopt};
  // For "name.givenName.x" the dots are at 4 and 14, so 9 characters are taken from position 5:
  // "givenName". A trailing dot, as in "name.", gives an empty sub-field rather than none, and
  // that is later rejected as unknown.
  const auto next = text.find('.', dot + 1);
  return {text.substr(0, dot),
          text.substr(dot + 1, next == std::string::npos ? std::string::npos : next - dot - 1)};
}

// A number becomes its JSON text, which matches no field name and so drops out later; booleans,
// null, arrays and objects are skipped at once.
std::optional<std::string> wantedName(const Json& entry) {
  if (entry.is_string()) return entry.get<std::string>();
  if (entry.is_number_integer()) return entry.dump();
  if (entry.is_number_float()) return Json(entry.get<double>()).dump();
  return std::nullopt;
}
}  // namespace

// Accepts names from any level of the vocabulary, fields and components alike. It does not know
// "photos", which calcReturnFields accepts through the sub-field table instead.
bool NXContactFields::isW3CName(const std::string& name) {
  if (propertyOf(name) >= 0 || componentKeyOf(name, false)[0] != '\0') return true;
  for (const char* other : kOtherNames) {
    if (name == other) return true;
  }
  return false;
}

// Callers test for >= 0, so -1 is the one sign of "no property".
ABPropertyID NXContactFields::propertyOf(const std::string& name) {
  for (const auto& [w3c, property] : kProperties) {
    if (name == w3c) return property;
  }
  return -1;
}

// Never returns null: an empty key means "no component", which is why callers look at the first
// character before searching with it.
const char* NXContactFields::componentKeyOf(const std::string& name, bool ims) {
  if (ims) {
    if (name == "value") return kABPersonInstantMessageUsernameKey;
    if (name == "type") return kABPersonInstantMessageServiceKey;
    return "";
  }
  for (const auto& [w3c, key] : kAddressKeys) {
    if (name == w3c) return key;
  }
  return "";
}

// These names have no record property, so isW3CName turns them down and calcReturnFields has to
// ask here as well.
bool NXContactFields::isAnswerOnlyName(const std::string& name) {
  return name == "displayName" || name == "categories" || name == "formatted";
}

const Json& NXContactFields::subFieldsOf(const std::string& field) {
  // This is JSON null and not an empty array, so callers can use is_array to tell a field with
  // sub-fields from one without.
  static const Json none;
  auto found = subFieldTable().find(field);
  return found == subFieldTable().end() ? none : *found;
}

const Json& NXContactFields::defaultFields() {
  static const Json fields = [] {
    Json set = Json::object();
    for (const char* field : {"name", "addresses", "organizations", "phoneNumbers", "emails", "ims",
                              "photos", "urls"}) {
      // The table is const, and indexing a const JSON object with a missing key is undefined, so
      // every field in this loop must have a row in subFieldTable.
      set[field] = subFieldTable()[field];
    }
    // Null marks a wanted field without sub-fields; readers check that the key is present, not its
    // value.
    for (const char* name : {"nickname", "displayName", "birthday", "note"}) set[name] = nullptr;
    return set;
  }();
  return fields;
}

// Entries are merged in order: ["name.givenName", "name.familyName"] gives one "name" key with
// both sub-fields. Unknown names are dropped without failing the request.
std::optional<Json> NXContactFields::calcReturnFields(const Json& wanted) {
  if (!wanted.is_array()) return std::nullopt;
  // The star works only as the sole entry; inside a longer list it is an unknown name and is
  // ignored.
  if (wanted.size() == 1 && wanted[0] == "*") return defaultFields();
  Json set = Json::object();
  for (const Json& entry : wanted) {
    const auto text = wantedName(entry);
    if (!text) continue;
    const auto [field, subField] = splitName(*text);
    const bool known = isW3CName(field) || isAnswerOnlyName(field);
    const Json& subFields = subFieldsOf(field);
    // A field named without a sub-field gets its full list and replaces any partial list collected
    // before it.
    if (subFields.is_array() && !subField) {
      set[field] = subFields;
    } else if (subFields.is_array()) {
      // The sub-field is checked against the whole vocabulary, not against this field's own list.
      // A name from elsewhere, such as "name.locality", is therefore kept and answered as null.
      if (!isW3CName(*subField) && !isAnswerOnlyName(*subField)) {
        std::fprintf(stderr, "Contacts.find -- request for invalid property ignored: %s.%s\n",
                     field.c_str(), subField->c_str());
        continue;
      }
      if (!set.contains(field) || !set[field].is_array()) set[field] = Json::array();
      // After a full "name", a further "name.givenName" is appended as a duplicate; extractName
      // then merely writes the same key twice.
      set[field].push_back(*subField);
    } else if (known) {
      // A sub-field given to a field that has none is ignored: "note.x" asks for "note".
      set[field] = nullptr;
    }
  }
  // An empty list and a list of nothing but unknown names end the same way, so a returned set
  // always has at least one field.
  if (set.empty()) return std::nullopt;
  return set;
}

// Any text gets a label, with "other" as the fallback, so a result does not prove that the word
// was known; isValidW3ContactType answers that.
std::optional<std::string> NXContactFields::convertContactTypeToPropertyLabel(const Json& type) {
  if (!type.is_string()) return std::nullopt;
  const std::string word = ASCIIText::lowercased(type.get<std::string>());
  for (const auto& [name, label] : kTypeToLabel) {
    if (word == name) return label;
  }
  return kABOtherLabel;
}

// A missing label stays missing, while an unlisted one, such as a custom label, reads as "other".
// Labels are compared exactly, without lowering the case.
std::optional<std::string> NXContactFields::convertPropertyLabelToContactType(
    const std::optional<std::string>& label) {
  if (!label) return std::nullopt;
  for (const auto& [text, type] : kLabelToType) {
    if (*label == text) return type;
  }
  return "other";
}

// Lowers the word just as convertContactTypeToPropertyLabel does, so "Work" and "work" are
// accepted and converted alike.
bool NXContactFields::isValidW3ContactType(const std::string& type) {
  const std::string word = ASCIIText::lowercased(type);
  for (const char* valid : kValidSearchTypes) {
    if (word == valid) return true;
  }
  return false;
}
