/*
 * Holds one person's values in three stores: texts indexed by property number, an optional
 * birthday, and multi-values indexed from `kFirstMulti`. After `loadStored` the multi-values wait
 * as JSON text, and the first call that needs them parses it into `multi_`. So a method that
 * touches `multi_` has to call `parseStoredMultiValues` first. Edits that succeed set `modified_`;
 * `markSaved` and `loadStored` clear it.
 */
#include "platform/contacts/ABRecord.h"

#include "platform/foundation/JSONReader.h"

using Json = nlohmann::ordered_json;

namespace {
bool isText(ABPropertyID property) {
  return property >= kABPersonFirstNameProperty && property <= kABPersonNoteProperty;
}
bool isMulti(ABPropertyID property) {
  return property >= kABPersonPhoneProperty && property < kABPersonPropertyCount;
}
// Check the range first: a negative number would wrap to a huge index here.
std::size_t slot(ABPropertyID property) {
  return static_cast<std::size_t>(property);
}
}  // namespace

std::shared_ptr<ABRecord> ABRecord::createPerson() {
  auto record = std::make_shared<ABRecord>();
  // A new person counts as modified even before a value is set.
  record->modified_ = true;
  return record;
}

ABPropertyType ABRecord::typeOfProperty(ABPropertyID property) {
  if (isText(property)) return kABStringPropertyType;
  if (property == kABPersonBirthdayProperty) return kABDateTimePropertyType;
  // Tested before `isMulti`, whose range (11 to 15) also covers these two and would report them as
  // lists of texts.
  if (property == kABPersonAddressProperty || property == kABPersonInstantMessageProperty) {
    return kABMultiDictionaryPropertyType;
  }
  return isMulti(property) ? kABMultiStringPropertyType : kABInvalidPropertyType;
}

ABValue ABRecord::copyValue(ABPropertyID property) const {
  if (isText(property)) {
    const auto& text = texts_[slot(property)];
    return text ? ABValue(*text) : ABValue();
  }
  if (property == kABPersonBirthdayProperty) return birthday_ ? ABValue(*birthday_) : ABValue();
  if (!isMulti(property)) return ABValue();
  parseStoredMultiValues();
  // `multi_` starts at the phone property, so email (12) is at index 12 - 11 = 1.
  const auto& multi = multi_[slot(property - kFirstMulti)];
  return multi ? ABValue(*multi) : ABValue();
}

// An empty text that was set and a missing text look the same here; `copyValue` tells them apart,
// answering an empty string for the first and the monostate for the second.
std::string ABRecord::text(ABPropertyID property) const {
  return isText(property) ? texts_[slot(property)].value_or("") : "";
}

bool ABRecord::setValue(ABPropertyID property, const ABValue& value) {
  if (std::holds_alternative<std::monostate>(value)) return removeValue(property);
  const ABPropertyType type = typeOfProperty(property);
  if (type == kABStringPropertyType && std::holds_alternative<std::string>(value)) {
    texts_[slot(property)] = std::get<std::string>(value);
  } else if (type == kABDateTimePropertyType && std::holds_alternative<double>(value)) {
    birthday_ = std::get<double>(value);
  } else if (isMulti(property) && std::holds_alternative<ABMultiValue>(value) &&
             std::get<ABMultiValue>(value).propertyType() == type) {
    // Parsing must come before the assignment: pending stored text parsed later would overwrite
    // the new value.
    parseStoredMultiValues();
    multi_[slot(property - kFirstMulti)] = std::get<ABMultiValue>(value);
  } else {
    return false;
  }
  modified_ = true;
  return true;
}

bool ABRecord::removeValue(ABPropertyID property) {
  if (isText(property)) {
    texts_[slot(property)].reset();
  } else if (property == kABPersonBirthdayProperty) {
    birthday_.reset();
  } else if (isMulti(property)) {
    // Without this, the removed value would come back when the pending text is parsed.
    parseStoredMultiValues();
    multi_[slot(property - kFirstMulti)].reset();
  } else {
    return false;
  }
  modified_ = true;
  return true;
}

std::string ABRecord::compositeName() const {
  std::string name;
  for (ABPropertyID part :
       {kABPersonPrefixProperty, kABPersonFirstNameProperty, kABPersonMiddleNameProperty,
        kABPersonLastNameProperty, kABPersonSuffixProperty}) {
    // `value_or` returns a temporary; binding it to a const reference keeps it alive for this pass
    // of the loop.
    const std::string& text = texts_[slot(part)].value_or("");
    if (text.empty()) continue;
    if (!name.empty()) name += ' ';
    name += text;
  }
  return name;
}

bool ABRecord::setImageData(std::string bytes) {
  if (bytes.empty()) return false;
  image_ = std::move(bytes);
  modified_ = true;
  return true;
}

bool ABRecord::removeImageData() {
  image_.reset();
  modified_ = true;
  return true;
}

void ABRecord::markSaved(ABRecordID recordID) {
  recordID_ = recordID;
  modified_ = false;
}

std::string ABRecord::storedMultiValues() const {
  parseStoredMultiValues();
  Json stored = Json::object();
  for (std::size_t i = 0; i < multi_.size(); ++i) {
    // Keys are property numbers, not array indexes: index 1 is written under "12". Properties
    // without a value are left out, so a person with none gives "{}".
    if (multi_[i])
      stored[std::to_string(kFirstMulti + static_cast<ABPropertyID>(i))] = multi_[i]->toStored();
  }
  // With `replace`, invalid UTF-8 becomes the replacement character; the default handler would
  // throw.
  return stored.dump(-1, ' ', false, Json::error_handler_t::replace);
}

void ABRecord::loadStored(ABRecordID recordID, std::array<std::optional<std::string>, 10> texts,
                          std::optional<double> birthday, std::string multiValues,
                          std::optional<std::string> image) {
  recordID_ = recordID;
  texts_ = std::move(texts);
  birthday_ = birthday;
  storedMulti_ = std::move(multiValues);
  image_ = std::move(image);
  // Drops values of an earlier load, which would otherwise survive for properties the new text
  // lacks.
  multi_ = {};
  modified_ = false;
}

// A stored list that does not read back is left out rather than failing the whole person.
void ABRecord::parseStoredMultiValues() const {
  if (storedMulti_.empty()) return;
  const Json stored = JSONReader::parse(storedMulti_);
  // Empty text means nothing is pending, so clearing it here makes the parse happen once, even
  // when the text turns out to be unusable.
  storedMulti_.clear();
  if (!stored.is_object()) return;
  for (ABPropertyID property = kFirstMulti; property < kABPersonPropertyCount; ++property) {
    auto found = stored.find(std::to_string(property));
    if (found == stored.end()) continue;
    multi_[slot(property - kFirstMulti)] =
        ABMultiValue::fromStored(typeOfProperty(property), *found);
  }
}
