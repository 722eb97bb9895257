/*
 * Builds person records from parsed JSON contacts, one record for each contact that is an object.
 * Single texts go through setText, lists of texts through setStrings and structured lists through
 * setDictionaries, with labelOf turning an entry's type into a label for both kinds of list. Input
 * of the wrong shape is skipped where it occurs, so a bad field costs that field and not the
 * person. Nothing is saved here; the records are returned to the caller.
 */
#include "platform/contacts/ABPersonImport.h"

#include <cmath>

#include "platform/foundation/ASCIIText.h"

using Json = nlohmann::ordered_json;

namespace {

// No type, or one that is not a text, gives no label, whereas an unknown word gives the "other"
// label. Case is ignored for ASCII letters, so "Work" and "work" match alike.
std::optional<std::string> labelOf(const Json& entry) {
  auto type = entry.find("type");
  if (type == entry.end() || !type->is_string()) return std::nullopt;
  static const std::pair<const char*, const char*> kLabels[] = {
      {"work", kABWorkLabel},
      {"home", kABHomeLabel},
      {"mobile", kABPersonPhoneMobileLabel},
      {"fax", kABPersonPhoneHomeFAXLabel},
      {"pager", kABPersonPhonePagerLabel},
      {"profile", kABPersonHomePageLabel},
      {"aim", kABPersonInstantMessageServiceAIM},
      {"icq", kABPersonInstantMessageServiceICQ},
      {"jabber", kABPersonInstantMessageServiceJabber},
      {"msn", kABPersonInstantMessageServiceMSN},
      {"yahoo", kABPersonInstantMessageServiceYahoo},
  };
  const std::string word = ASCIIText::lowercased(type->get<std::string>());
  for (const auto& [name, label] : kLabels) {
    if (word == name) return label;
  }
  return kABOtherLabel;
}

void setText(ABRecord& record, ABPropertyID property, const Json& object, const char* key) {
  auto value = object.find(key);
  // An empty text counts as absent, so the property stays unset.
  if (value != object.end() && value->is_string() && !value->get<std::string>().empty()) {
    record.setValue(property, value->get<std::string>());
  }
}

const Json& list(const Json& contact, const char* key) {
  // Static because a reference is returned; callers can loop over a missing list without a check
  // of their own.
  static const Json empty = Json::array();
  auto found = contact.find(key);
  return found != contact.end() && found->is_array() ? *found : empty;
}

void setStrings(ABRecord& record, ABPropertyID property, const Json& entries) {
  ABMultiValue multi(kABMultiStringPropertyType);
  for (const Json& entry : entries) {
    if (!entry.is_object()) continue;
    auto value = entry.find("value");
    // Entries without a text value are skipped, but an empty text is kept here, unlike in setText.
    if (value != entry.end() && value->is_string()) multi.addValueAndLabel(*value, labelOf(entry));
  }
  // With no usable entry the property stays unset instead of holding an empty list.
  if (multi.count() > 0) record.setValue(property, multi);
}

// page key -> component key, for one dictionary kind.
void setDictionaries(ABRecord& record, ABPropertyID property, const Json& entries,
                     std::initializer_list<std::pair<const char*, const char*>> keys) {
  ABMultiValue multi(kABMultiDictionaryPropertyType);
  for (const Json& entry : entries) {
    if (!entry.is_object()) continue;
    Json components = Json::object();
    for (const auto& [pageKey, componentKey] : keys) {
      auto value = entry.find(pageKey);
      if (value == entry.end() || !value->is_string()) continue;
      // A service is stored as its label, as the contacts module stores it.
      components[componentKey] = std::string(pageKey) == "type" ? Json(*labelOf(entry)) : *value;
    }
    // An entry with none of the listed keys is dropped, even if it has a type that would give a
    // label.
    if (!components.empty()) multi.addValueAndLabel(components, labelOf(entry));
  }
  if (multi.count() > 0) record.setValue(property, multi);
}

}  // namespace

std::vector<ABRecordRef> ABPersonImport::peopleFromJSON(const Json& people) {
  std::vector<ABRecordRef> records;
  if (!people.is_array()) return records;
  for (const Json& contact : people) {
    // The order of the input is kept, and people are inserted in that order when the store is
    // seeded, so their ids rise with it.
    if (auto record = personFromJSON(contact)) records.push_back(std::move(record));
  }
  return records;
}

ABRecordRef ABPersonImport::personFromJSON(const Json& contact) {
  if (!contact.is_object()) return nullptr;
  // A contact with no usable field still produces an empty person.
  auto record = ABRecord::createPerson();
  if (auto name = contact.find("name"); name != contact.end() && name->is_object()) {
    setText(*record, kABPersonFirstNameProperty, *name, "givenName");
    setText(*record, kABPersonLastNameProperty, *name, "familyName");
    setText(*record, kABPersonMiddleNameProperty, *name, "middleName");
    setText(*record, kABPersonPrefixProperty, *name, "honorificPrefix");
    setText(*record, kABPersonSuffixProperty, *name, "honorificSuffix");
  }
  setText(*record, kABPersonNicknameProperty, contact, "nickname");
  setText(*record, kABPersonNoteProperty, contact, "note");
  setStrings(*record, kABPersonPhoneProperty, list(contact, "phoneNumbers"));
  setStrings(*record, kABPersonEmailProperty, list(contact, "emails"));
  setStrings(*record, kABPersonURLProperty, list(contact, "urls"));
  // Type is not among these keys, so for an address it sets the label and does not become a
  // component.
  setDictionaries(*record, kABPersonAddressProperty, list(contact, "addresses"),
                  {{"streetAddress", kABPersonAddressStreetKey},
                   {"locality", kABPersonAddressCityKey},
                   {"region", kABPersonAddressStateKey},
                   {"postalCode", kABPersonAddressZIPKey},
                   {"country", kABPersonAddressCountryKey}});
  setDictionaries(
      *record, kABPersonInstantMessageProperty, list(contact, "ims"),
      {{"value", kABPersonInstantMessageUsernameKey}, {"type", kABPersonInstantMessageServiceKey}});
  const Json& organizations = list(contact, "organizations");
  // A person holds one organization, so only the first is read; if that is not an object, later
  // ones are not tried.
  if (!organizations.empty() && organizations[0].is_object()) {
    setText(*record, kABPersonOrganizationProperty, organizations[0], "name");
    setText(*record, kABPersonJobTitleProperty, organizations[0], "title");
    setText(*record, kABPersonDepartmentProperty, organizations[0], "department");
  }
  if (auto birthday = contact.find("birthday");
      birthday != contact.end() && birthday->is_number()) {
    // The input counts in thousandths of the stored unit: 86400000 becomes 86400, and a negative
    // number stays negative with its fraction, -1500 giving -1.5.
    const double seconds = birthday->get<double>() / 1000;
    if (std::isfinite(seconds)) record->setValue(kABPersonBirthdayProperty, seconds);
  }
  return record;
}
