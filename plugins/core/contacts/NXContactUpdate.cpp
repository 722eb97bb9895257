/*
 * Copies a page's contact dictionary into an address book record, one group of properties after
 * another. fill takes each group out of the dictionary and hands it to a writer for single texts,
 * for lists of texts or for lists of dictionaries; the photo comes last and decides the result.
 * The list writers work on their own copy of the stored list and put it back whole, so edits,
 * removals and additions reach the record as one write. A missing or null key leaves its property
 * as it is.
 */
#include "plugins/core/contacts/NXContactUpdate.h"

#include <cstdio>

#include "host/NXPlugin.h"
#include "plugins/core/contacts/NXContactFields.h"
#include "plugins/core/contacts/NXContactPhoto.h"

using Json = nlohmann::ordered_json;
using Fields = NXContactFields;

namespace {
// Gives a shared null for a missing key, so callers treat an absent key and an explicit null
// alike. find on a value that is not an object also ends at end(), which lets setPhoto ask a null
// first photo for its value.
const Json& member(const Json& object, const char* key) {
  static const Json absent;
  auto found = object.find(key);
  return found == object.end() ? absent : *found;
}

bool isEmptyText(const Json& value) {
  return value.is_string() && value.get<std::string>().empty();
}

// A numeric "id" of 0 or more: the entry it names, else -1.
long namedEntry(const ABMultiValue& multi, const Json& entry) {
  const Json& id = member(entry, "id");
  if (!id.is_number()) return -1;
  const double number = id.get<double>();
  // The negated test refuses NaN too. The range has to be checked before the cast, as converting a
  // double that long cannot hold is undefined. The last test refuses fractions: 3.5 casts to 3,
  // which differs from 3.5, so the answer is -1.
  if (!(number >= 0) || number > 2147483647.0 ||
      number != static_cast<double>(static_cast<long>(number))) {
    return -1;
  }
  return multi.indexForIdentifier(static_cast<ABMultiValueIdentifier>(number));
}

std::string labelText(const std::optional<std::string>& label) {
  return label.value_or("(null)");
}

ABValue valueOf(const Json& value) {
  if (value.is_string()) return value.get<std::string>();
  return ABValue();
}
}  // namespace

bool NXContactUpdate::fill(const Json& contact, bool update) {
  if (!contact.is_object()) return false;
  const Json& name = member(contact, "name");
  if (name.is_object()) {
    const std::pair<const char*, ABPropertyID> parts[] = {
        {"givenName", kABPersonFirstNameProperty},
        {"familyName", kABPersonLastNameProperty},
        {"middleName", kABPersonMiddleNameProperty},
        {"honorificPrefix", kABPersonPrefixProperty},
        {"honorificSuffix", kABPersonSuffixProperty}};
    for (const auto& [key, property] : parts) setValue(member(name, key), property, update);
  }
  const Json& nickname = member(contact, "nickname");
  // A nickname from the page wins. Without one, displayName is stored as the nickname, but just
  // for a contact that has no name object either.
  if (!nickname.is_null()) {
    setValue(nickname, kABPersonNicknameProperty, update);
  } else if (!name.is_object()) {
    setValue(member(contact, "displayName"), kABPersonNicknameProperty, update);
  }
  const std::pair<const char*, ABPropertyID> strings[] = {{"phoneNumbers", kABPersonPhoneProperty},
                                                          {"emails", kABPersonEmailProperty},
                                                          {"urls", kABPersonURLProperty}};
  for (const auto& [key, property] : strings) {
    if (member(contact, key).is_array())
      setMultiValueStrings(member(contact, key), property, update);
  }
  const std::pair<const char*, ABPropertyID> dictionaries[] = {
      {"addresses", kABPersonAddressProperty}, {"ims", kABPersonInstantMessageProperty}};
  for (const auto& [key, property] : dictionaries) {
    if (member(contact, key).is_array()) {
      setMultiValueDictionary(member(contact, key), property, update);
    }
  }
  const Json& organizations = member(contact, "organizations");
  if (organizations.is_array() && (organizations.empty() || organizations[0].is_object())) {
    // An empty list becomes an organization of three empty texts, so in update mode setValue
    // removes all three properties. Of a longer list just the first organization is stored.
    const Json first = organizations.empty() ? Json{{"name", ""}, {"title", ""}, {"department", ""}}
                                             : organizations[0];
    setValue(member(first, "name"), kABPersonOrganizationProperty, update);
    setValue(member(first, "title"), kABPersonJobTitleProperty, update);
    setValue(member(first, "department"), kABPersonDepartmentProperty, update);
  }
  const Json& birthday = member(contact, "birthday");
  // A number is divided by 1000, from milliseconds to seconds: 86400000 becomes 86400.
  if (birthday.is_number() || birthday.is_string()) {
    // A text goes to the record unchanged; the record keeps dates only and refuses it.
    const ABValue date = birthday.is_number() ? ABValue(birthday.get<double>() / 1000)
                                              : ABValue(birthday.get<std::string>());
    if (!record_.setValue(kABPersonBirthdayProperty, date)) {
      std::fprintf(stderr, "error setting %d property\n", kABPersonBirthdayProperty);
    }
  }
  setValue(member(contact, "note"), kABPersonNoteProperty, update);
  return setPhoto(member(contact, "photos"), update);
}

// Null leaves the property alone. In update mode an empty text removes it, while in create mode
// the empty text is stored as it is. A value that is not text, such as the number 5, is not
// written and ends in the log line.
void NXContactUpdate::setValue(const Json& value, ABPropertyID property, bool update) {
  if (value.is_null()) return;
  const bool cleared = update && isEmptyText(value);
  const bool stored = cleared ? record_.removeValue(property)
                              : value.is_string() && record_.setValue(property, valueOf(value));
  if (!stored) std::fprintf(stderr, "error setting %d property\n", property);
}

void NXContactUpdate::removeProperty(ABPropertyID property) {
  if (!record_.removeValue(property)) {
    std::fprintf(stderr, "Unable to remove property %d: %s\n", property, "refused");
  }
}

void NXContactUpdate::storeMultiValue(ABPropertyID property, const ABMultiValue& multi) {
  if (!record_.setValue(property, multi)) {
    std::fprintf(stderr, "Error setting value for property: %d\n", property);
  }
}

// In create mode, or when the record holds no list for the property, the list starts empty and
// each usable entry is appended. In update mode an entry whose id is found changes that stored
// entry, and one with an unknown id is appended like one without an id.
void NXContactUpdate::setMultiValueStrings(const Json& list, ABPropertyID property, bool update) {
  if (update && list.empty()) return removeProperty(property);
  const ABValue existing = record_.copyValue(property);
  const auto* current = std::get_if<ABMultiValue>(&existing);
  const bool edit = update && current != nullptr;
  ABMultiValue multi = edit ? *current : ABMultiValue(kABMultiStringPropertyType);
  for (const Json& entry : list) {
    if (!entry.is_object() || member(entry, "value").is_null()) continue;
    const Json& value = member(entry, "value");
    const auto label = Fields::convertContactTypeToPropertyLabel(member(entry, "type"));
    const long index = edit ? namedEntry(multi, entry) : -1;
    // A stored entry given an empty text is removed. The entries after it move up by one, which
    // does not disturb the loop, as namedEntry looks the index up again for each page entry.
    if (index >= 0 && isEmptyText(value)) {
      multi.removeValueAndLabelAtIndex(index);
    } else if (index >= 0) {
      if (multi.valueAtIndex(index) != value && !multi.replaceValueAtIndex(value, index)) {
        std::fprintf(stderr, "Error setting Value: %s and label: %s\n", value.dump().c_str(),
                     labelText(label).c_str());
      }
      if (multi.labelAtIndex(index) != label) multi.replaceLabelAtIndex(label, index);
    } else if (!multi.addValueAndLabel(value, label)) {
      std::fprintf(stderr, "Error setting Value: %s and label: %s\n", value.dump().c_str(),
                   labelText(label).c_str());
    }
  }
  storeMultiValue(property, multi);
}

// Walks the known sub-fields and not the keys of the entry, so unknown keys are dropped. Values
// that are not text are left out, but an empty text stays as an empty component and makes the
// result non-empty.
Json NXContactUpdate::translateW3Dict(const Json& entry, const Json& subFields, bool ims) const {
  Json components = Json::object();
  for (const Json& subField : subFields) {
    const std::string name = subField.get<std::string>();
    const Json& value = member(entry, name.c_str());
    if (!value.is_string()) continue;
    std::string text = value.get<std::string>();
    if (Fields::needsConversion(name)) {
      text = Fields::convertContactTypeToPropertyLabel(value).value_or("");
      if (ims && text == kABOtherLabel) text.clear();
    }
    components[Fields::componentKeyOf(name, ims)] = text;
  }
  return components;
}

void NXContactUpdate::setMultiValueDictionary(const Json& list, ABPropertyID property,
                                              bool update) {
  if (update && list.empty()) return removeProperty(property);
  const bool ims = property == kABPersonInstantMessageProperty;
  const Json& subFields = Fields::subFieldsOf(ims ? "ims" : "addresses");
  const ABValue existing = record_.copyValue(property);
  const auto* current = std::get_if<ABMultiValue>(&existing);
  const bool edit = update && current != nullptr;
  ABMultiValue multi = edit ? *current : ABMultiValue(kABMultiDictionaryPropertyType);
  for (const Json& entry : list) {
    if (!entry.is_object()) continue;
    const long index = edit ? namedEntry(multi, entry) : -1;
    if (index >= 0) {
      updateDictionaryEntry(multi, index, entry, subFields, ims);
      continue;
    }
    const Json components = translateW3Dict(entry, subFields, ims);
    if (components.empty()) continue;
    const Json& type = member(entry, "type");
    // An ims entry gets kABOtherLabel whatever its type. For an address a missing type keeps
    // kABOtherLabel, an explicit null leaves the entry without a label, and other values are
    // converted. contains tells the first two apart, since member gives null for both.
    std::optional<std::string> label = kABOtherLabel;
    if (!ims && !type.is_null()) label = Fields::convertContactTypeToPropertyLabel(type);
    if (!ims && entry.contains("type") && type.is_null()) label.reset();
    if (!multi.addValueAndLabel(components, label)) {
      std::fprintf(stderr, "Error setting Value: %s and label: %s\n", components.dump().c_str(),
                   labelText(label).c_str());
    }
  }
  storeMultiValue(property, multi);
}

// Merges one page entry into a stored one. A sub-field the page leaves out keeps its old
// component; one sent as null, as an empty text or as another kind is dropped. A stored entry with
// two components that is sent one of them empty therefore keeps the other.
void NXContactUpdate::updateDictionaryEntry(ABMultiValue& multi, long index, const Json& entry,
                                            const Json& subFields, bool ims) {
  const Json& type = member(entry, "type");
  bool labelReplaced = false;
  if (type.is_string() && !isEmptyText(type)) {
    const auto label = Fields::convertContactTypeToPropertyLabel(type);
    if (label != multi.labelAtIndex(index)) labelReplaced = multi.replaceLabelAtIndex(label, index);
  }
  const Json old = multi.valueAtIndex(index);
  Json components = Json::object();
  for (const Json& subField : subFields) {
    const std::string name = subField.get<std::string>();
    const std::string key = Fields::componentKeyOf(name, ims);
    if (!entry.contains(name)) {
      if (old.contains(key)) components[key] = old[key];
      continue;
    }
    const Json& value = entry[name];
    if (!value.is_string() || isEmptyText(value)) continue;
    components[key] = Fields::needsConversion(name)
                          ? Json(Fields::convertContactTypeToPropertyLabel(value).value_or(""))
                          : value;
  }
  // With no component left the entry is removed, unless its label has just changed: then it stays,
  // with its old value and the new label. This test has to come before the removal.
  if (components.empty() && labelReplaced) return;
  if (components.empty()) {
    multi.removeValueAndLabelAtIndex(index);
  } else {
    multi.replaceValueAtIndex(components, index);
  }
}

// Answers false just when the record refuses the image; a photo that cannot be read is logged and
// does not fail the contact. In update mode an empty list or an empty value removes the stored
// image, while a missing value leaves it.
bool NXContactUpdate::setPhoto(const Json& photos, bool update) {
  if (!photos.is_array() || (!update && photos.empty())) return true;
  const Json first = photos.empty() ? Json() : photos[0];
  if (update && (photos.empty() || isEmptyText(member(first, "value")))) {
    record_.removeImageData();
    return true;
  }
  if (!first.is_object() || !member(first, "value").is_string()) return true;
  std::string failure;
  auto bytes = NXContactPhoto::readPageValue(first["value"].get<std::string>(), plugin_, failure);
  if (!bytes) {
    std::fprintf(stderr, "error setting contact image: %s\n", failure.c_str());
    return true;
  }
  if (bytes->empty()) return true;
  if (!record_.setImageData(std::move(*bytes))) {
    std::fprintf(stderr, "error setting contact image: %s\n", "the record refused the image");
    return false;
  }
  return true;
}
