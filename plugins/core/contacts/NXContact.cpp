/*
 * Converts one address book record into a W3C-style dictionary and tests it against a search
 * value, both steered by a field set that maps each wanted field to a list of sub-fields or to
 * null. Extraction reads properties through the record and builds ordered JSON, so keys come out
 * in the order they are added. For a search, prepareSearch folds the value once, foundValue picks
 * the tests the field set asks for, and the first hit ends the scan. Names are translated by
 * NXContactFields, pictures are handled by NXContactPhoto, and filling the record is handed to
 * NXContactUpdate.
 */
#include "plugins/core/contacts/NXContact.h"

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "platform/foundation/TextFolding.h"
#include "plugins/core/contacts/NXContactFields.h"
#include "plugins/core/contacts/NXContactPhoto.h"
#include "plugins/core/contacts/NXContactUpdate.h"

using Json = nlohmann::ordered_json;
using Fields = NXContactFields;

namespace {
// The leading integer of a text, as the device's intValue reads it: 0 when there is none.
long long leadingInteger(const std::string& text) {
  // strtoll reports overflow only through errno, which it never clears, so errno is reset first.
  // "42abc" gives 42, while a number too large for long long gives 0, which foundValue treats as
  // no id at all.
  errno = 0;
  const long long number = std::strtoll(text.c_str(), nullptr, 10);
  return errno == 0 ? number : 0;
}

// Returns a reference either into `fields` or to one shared empty array, so `fields` must outlive
// the result. A missing field and a field set to null both read as an empty list, which lets
// callers loop without checking.
const Json& subFieldsIn(const Json& fields, const char* field) {
  static const Json none = Json::array();
  auto found = fields.find(field);
  return found != fields.end() && found->is_array() ? *found : none;
}

// Entries that are not texts compare unequal and are skipped without an error.
bool wants(const Json& subFields, const char* name) {
  for (const Json& entry : subFields) {
    if (entry == name) return true;
  }
  return false;
}

// The pointer refers into `value`, so callers keep the copied ABValue in a local for as long as
// they use it; it is null when the property holds another kind of value.
const ABMultiValue* multiValueIn(const ABValue& value) {
  return std::get_if<ABMultiValue>(&value);
}

// Milliseconds since 1970: whole ones as an integer, as the device's JSON writes them.
Json dateNumber(double seconds) {
  // The bound lies just under 2^53, up to which a double holds every integer exactly. 1.5 seconds
  // becomes the integer 1500, 0.0005 seconds stays the double 0.5, and NaN or infinity fails the
  // test, so it never reaches the integer cast.
  const double milliseconds = seconds * 1000;
  if (std::trunc(milliseconds) == milliseconds && std::fabs(milliseconds) < 9.0e15) {
    return static_cast<std::int64_t>(milliseconds);
  }
  return milliseconds;
}

// No label gives JSON null, while a label outside the table gives "other".
Json typeWord(const std::optional<std::string>& label) {
  auto word = Fields::convertPropertyLabelToContactType(label);
  return word ? Json(*word) : Json();
}
}  // namespace

// The label is set only for recognised type words, because the conversion turns any other text
// into the "other" label: without the check a search for "smith" would hit every entry labelled
// "other".
NXContact::Search NXContact::prepareSearch(const std::string& value, Json fields) {
  Search search;
  search.value = value;
  search.folded = TextFolding::fold(value);
  search.number = leadingInteger(value);
  if (Fields::isValidW3ContactType(value)) {
    search.typeLabel = Fields::convertContactTypeToPropertyLabel(Json(value));
  }
  search.fields = std::move(fields);
  return search;
}

NXContact::NXContact() : record_(ABRecord::createPerson()) {}

NXContact::NXContact(ABRecordRef record) : record_(std::move(record)) {}

// Null means the property holds no text; a stored empty text is answered as an empty text.
Json NXContact::textOrNull(ABPropertyID property) const {
  const ABValue value = record_->copyValue(property);
  const auto* text = std::get_if<std::string>(&value);
  return text != nullptr ? Json(*text) : Json();
}

// Fields are answered by key presence, so a field mapped to null still counts as wanted. A record
// that is missing or is not a person gives null, and an empty or non-object field set gives the id
// alone.
Json NXContact::toDictionary_allowNull_withAppContext(const Json& fields, bool allowNull,
                                                      const Ref<MVRAppContext>& context) {
  if (record_ == nullptr || record_->recordType() != kABPersonType) return nullptr;
  returnFields_ = fields;
  Json answer{{"id", record_->recordID()}};
  if (!fields.is_object() || fields.empty()) return answer;
  const auto wanted = [&fields](const char* key) { return fields.contains(key); };
  if (wanted("displayName")) {
    // The nickname stands in only for an empty composite name; with neither, the answer holds an
    // empty text rather than null.
    std::string name = record_->compositeName();
    if (name.empty()) name = record_->text(kABPersonNicknameProperty);
    answer["displayName"] = name;
  }
  if (wanted("nickname")) answer["nickname"] = textOrNull(kABPersonNicknameProperty);
  if (wanted("name")) answer["name"] = extractName(subFieldsIn(fields, "name"));
  const std::pair<const char*, ABPropertyID> lists[] = {{"phoneNumbers", kABPersonPhoneProperty},
                                                        {"emails", kABPersonEmailProperty},
                                                        {"urls", kABPersonURLProperty}};
  // These three lists share one shape and are the only ones that follow `allowNull`; addresses,
  // ims and organizations give null when empty whatever the flag says.
  for (const auto& [key, property] : lists) {
    if (wanted(key)) answer[key] = extractMultiValue(property, subFieldsIn(fields, key), allowNull);
  }
  if (wanted("addresses")) answer["addresses"] = extractAddresses(subFieldsIn(fields, "addresses"));
  if (wanted("ims")) answer["ims"] = extractIms(subFieldsIn(fields, "ims"));
  if (wanted("organizations")) {
    answer["organizations"] = extractOrganizations(subFieldsIn(fields, "organizations"));
  }
  // Without a birthday the key is left out altogether, unlike the note or nickname, which are
  // answered as null.
  if (wanted("birthday") && record_->birthday()) {
    answer["birthday"] = dateNumber(*record_->birthday());
  }
  if (wanted("note")) answer["note"] = textOrNull(kABPersonNoteProperty);
  if (wanted("photos")) answer["photos"] = NXContactPhoto::answerPhotos(*record_, context);
  return answer;
}

// Builds the object from the requested names alone. A name without a record property becomes null,
// and a repeated name overwrites its own key, so duplicates in the field set do no harm.
Json NXContact::extractName(const Json& subFields) const {
  Json name = Json::object();
  for (const Json& entry : subFields) {
    if (!entry.is_string()) continue;
    const std::string field = entry.get<std::string>();
    if (field == "formatted") {
      const std::string composite = record_->compositeName();
      name[field] = composite.empty() ? Json() : Json(composite);
    } else {
      const ABPropertyID property = Fields::propertyOf(field);
      name[field] = property >= 0 ? textOrNull(property) : Json();
    }
  }
  return name;
}

// Each entry always carries its identifier, and the other keys appear only when requested. A
// property without a multi-value takes the same path as one with no entries: [] or, with
// `allowNull`, null.
Json NXContact::extractMultiValue(ABPropertyID property, const Json& subFields,
                                  bool allowNull) const {
  const ABValue value = record_->copyValue(property);
  const ABMultiValue* multi = multiValueIn(value);
  Json list = Json::array();
  if (multi != nullptr) {
    for (const auto& entry : multi->entries()) {
      Json item{{"id", entry.identifier}};
      if (wants(subFields, "type")) item["type"] = typeWord(entry.label);
      if (wants(subFields, "value")) item["value"] = entry.value;
      if (wants(subFields, "pref")) item["pref"] = false;
      list.push_back(std::move(item));
    }
  }
  if (list.empty() && allowNull) return nullptr;
  return list;
}

// Each address always starts with id, type and pref; the requested sub-fields are then looked up
// in the entry's component dictionary.
Json NXContact::extractAddresses(const Json& subFields) const {
  const ABValue value = record_->copyValue(kABPersonAddressProperty);
  const ABMultiValue* multi = multiValueIn(value);
  if (multi == nullptr || multi->count() == 0) return nullptr;
  Json list = Json::array();
  for (const auto& entry : multi->entries()) {
    Json item{{"id", entry.identifier}, {"type", typeWord(entry.label)}, {"pref", "false"}};
    for (const Json& subField : subFields) {
      if (!subField.is_string()) continue;
      const std::string name = subField.get<std::string>();
      const char* key = Fields::componentKeyOf(name, false);
      // An empty key means the name is no address component, so the lookup is skipped and the
      // sub-field becomes null, just as for a component the entry lacks.
      auto component = key[0] != '\0' ? entry.value.find(key) : entry.value.end();
      item[name] = component != entry.value.end() ? *component : Json();
    }
    list.push_back(std::move(item));
  }
  return list;
}

// An instant-message entry is a dictionary, so "value" is its user name and "type" comes from its
// service, not from the entry's label. A Jabber service, for example, is answered as "other".
Json NXContact::extractIms(const Json& subFields) const {
  const ABValue value = record_->copyValue(kABPersonInstantMessageProperty);
  const ABMultiValue* multi = multiValueIn(value);
  if (multi == nullptr || multi->count() == 0) return nullptr;
  Json list = Json::array();
  for (const auto& entry : multi->entries()) {
    Json item{{"id", entry.identifier}};
    // A component that is absent or not a text reads as nullopt, which both uses below turn into
    // null.
    auto component = [&entry](const char* key) {
      auto found = entry.value.find(key);
      return found != entry.value.end() && found->is_string()
                 ? std::optional<std::string>(found->get<std::string>())
                 : std::nullopt;
    };
    if (wants(subFields, "value")) {
      auto user = component(kABPersonInstantMessageUsernameKey);
      item["value"] = user ? Json(*user) : Json();
    }
    if (wants(subFields, "type")) {
      item["type"] = typeWord(component(kABPersonInstantMessageServiceKey));
    }
    list.push_back(std::move(item));
  }
  return list;
}

// The record keeps its organization in plain text properties, so the list has at most one element.
// In this list "name" means the organization's name, which is what propertyOf maps it to.
Json NXContact::extractOrganizations(const Json& subFields) const {
  Json organization = Json::object();
  bool hasValue = false;
  for (const Json& subField : subFields) {
    if (!subField.is_string()) continue;
    const ABPropertyID property = Fields::propertyOf(subField.get<std::string>());
    const Json text = property >= 0 ? textOrNull(property) : Json();
    // One non-empty text is enough to keep the organization; if all requested texts are missing or
    // empty, the whole field is null instead of an object full of nulls.
    hasValue = hasValue || (text.is_string() && !text.get<std::string>().empty());
    organization[subField.get<std::string>()] = text;
  }
  if (!hasValue) return nullptr;
  organization["pref"] = "false";
  organization["type"] = nullptr;
  return Json::array({std::move(organization)});
}

// Prepares the value for a single test. To scan many records, call prepareSearch once and pass the
// result to foundValue, which saves folding the value and copying the fields for each record.
bool NXContact::foundValue_inFields(const std::string& value, const Json& fields) const {
  return foundValue(prepareSearch(value, fields));
}

// The tests are joined by "or", so any one hit accepts the record. The record must not be null
// here, since it is used without a check.
bool NXContact::foundValue(const Search& search) const {
  if (search.value.empty()) return false;
  // The id is compared before the field set is looked at, so "12 Main" matches record 12 even with
  // null fields. Zero stands for "no number" and never matches.
  if (search.number != 0 && search.number == record_->recordID()) return true;
  const Json& fields = search.fields;
  if (!fields.is_object() || fields.empty()) return false;
  if (fields.contains("nickname") && testProperty(kABPersonNicknameProperty, search)) return true;
  if (testNameFields(search)) return true;
  const std::pair<const char*, ABPropertyID> strings[] = {{"phoneNumbers", kABPersonPhoneProperty},
                                                          {"emails", kABPersonEmailProperty}};
  for (const auto& [key, property] : strings) {
    if (fields.contains(key) && testMultiValueStrings(property, subFieldsIn(fields, key), search)) {
      return true;
    }
  }
  const std::pair<const char*, ABPropertyID> dictionaries[] = {
      {"addresses", kABPersonAddressProperty}, {"ims", kABPersonInstantMessageProperty}};
  for (const auto& [key, property] : dictionaries) {
    if (fields.contains(key) &&
        testMultiValueDictionaries(property, subFieldsIn(fields, key), search)) {
      return true;
    }
  }
  if (fields.contains("organizations")) {
    for (const Json& subField : subFieldsIn(fields, "organizations")) {
      // -1 marks an entry that is no text or has no property, and testProperty then turns down
      // properties that do not hold a plain text.
      const ABPropertyID property =
          subField.is_string() ? Fields::propertyOf(subField.get<std::string>()) : -1;
      if (property >= 0 && testProperty(property, search)) return true;
    }
  }
  if (fields.contains("note") && testProperty(kABPersonNoteProperty, search)) return true;
  if (fields.contains("birthday") && testDateValue(search)) return true;
  return fields.contains("urls") &&
         testMultiValueStrings(kABPersonURLProperty, subFieldsIn(fields, "urls"), search);
}

// The display name (last name then first name, no space) and the name's sub-fields. A
// display-name hit decides only when "name" is not wanted as a list, or when the list starts
// with "formatted" and the composite name is empty.
bool NXContact::testNameFields(const Search& search) const {
  const Json& fields = search.fields;
  bool displayName = false;
  if (fields.contains("displayName")) {
    displayName = testStringValue(
        record_->text(kABPersonLastNameProperty) + record_->text(kABPersonFirstNameProperty),
        search);
  }
  const Json& name = subFieldsIn(fields, "name");
  // With no sub-fields to try, the display name alone decides.
  if (name.empty()) return displayName;
  for (const Json& subField : name) {
    bool hit = false;
    if (subField == "formatted") {
      const std::string composite = record_->compositeName();
      hit = composite.empty() ? displayName : testStringValue(composite, search);
    } else if (subField.is_string()) {
      const ABPropertyID property = Fields::propertyOf(subField.get<std::string>());
      hit = property >= 0 && testProperty(property, search);
    }
    if (hit) return true;
    // Only the first entry may use the display-name hit. With an empty composite name,
    // ["formatted", "givenName"] can still match through it, while ["givenName", "formatted"]
    // cannot, because the flag is already false when "formatted" is reached.
    displayName = false;
  }
  return false;
}

// Every text comparison apart from the birthday ends here. Both sides are folded, the search value
// beforehand and the record's text now; an empty text is never a hit, whatever the pattern.
bool NXContact::testStringValue(const std::string& text, const Search& search) const {
  return !text.empty() && TextFolding::like(TextFolding::fold(text), search.folded);
}

// The type check comes first so that a multi-value or date property named by a sub-field counts as
// a miss instead of being read as text.
bool NXContact::testProperty(ABPropertyID property, const Search& search) const {
  return ABRecord::typeOfProperty(property) == kABStringPropertyType &&
         testStringValue(record_->text(property), search);
}

// The birthday is compared as its localized description, so what matches depends on the locale. It
// uses `contains` rather than the `like` of the other tests.
bool NXContact::testDateValue(const Search& search) const {
  const auto birthday = record_->birthday();
  if (!birthday) return false;
  return TextFolding::contains(TextFolding::fold(TextFolding::localizedDateDescription(*birthday)),
                               search.folded);
}

bool NXContact::testMultiValueStrings(ABPropertyID property, const Json& subFields,
                                      const Search& search) const {
  if (ABRecord::typeOfProperty(property) != kABMultiStringPropertyType) return false;
  const ABValue value = record_->copyValue(property);
  const ABMultiValue* multi = multiValueIn(value);
  if (multi == nullptr) return false;
  // The label is wrapped in a Search of its own so that testStringValue can compare it folded.
  // Without a type word the Search stays empty and the guard below keeps it from being used.
  const Search label = search.typeLabel ? prepareSearch(*search.typeLabel, nullptr) : Search();
  for (const Json& subField : subFields) {
    for (const auto& entry : multi->entries()) {
      // A search for "Mobile" has the mobile label as its typeLabel and hits any entry carrying
      // that label. The raw search text is never compared with labels, and an entry without a
      // label cannot match by type.
      if (subField == "type" && search.typeLabel && entry.label &&
          testStringValue(*entry.label, label)) {
        return true;
      }
      if (subField == "value" && entry.value.is_string() &&
          testStringValue(entry.value.get<std::string>(), search)) {
        return true;
      }
    }
  }
  return false;
}

// Tests entries whose values are dictionaries. The property decides how names map to keys: "value"
// and "type" are components only for instant messages, so "type" finds no key for an address and
// is skipped.
bool NXContact::testMultiValueDictionaries(ABPropertyID property, const Json& subFields,
                                           const Search& search) const {
  const ABValue value = record_->copyValue(property);
  const ABMultiValue* multi = multiValueIn(value);
  if (multi == nullptr) return false;
  const bool ims = property == kABPersonInstantMessageProperty;
  const Search label = search.typeLabel ? prepareSearch(*search.typeLabel, nullptr) : Search();
  for (const auto& entry : multi->entries()) {
    for (const Json& subField : subFields) {
      if (!subField.is_string()) continue;
      const char* key = Fields::componentKeyOf(subField.get<std::string>(), ims);
      auto component = key[0] != '\0' ? entry.value.find(key) : entry.value.end();
      if (component == entry.value.end() || !component->is_string()) continue;
      // A service is stored as a label constant, so it is compared with the converted type word:
      // "aim" is looked for as the AIM service constant. A search value that is no type word
      // cannot hit a "type" sub-field.
      const bool isType = Fields::needsConversion(subField.get<std::string>());
      if (isType && !search.typeLabel) continue;
      if (testStringValue(component->get<std::string>(), isType ? label : search)) return true;
    }
  }
  return false;
}

// The helper works directly on this object's record, so the changes show in later calls on this
// contact.
bool NXContact::setFromContactDict_asUpdate(const Json& contact, bool update,
                                            const NXPlugin& plugin) {
  return NXContactUpdate(*record_, plugin).fill(contact, update);
}
