#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "platform/contacts/ABMultiValue.h"

// A value of a person property: none, a text, a date (seconds since 1970) or a multi-value.
using ABValue = std::variant<std::monostate, std::string, double, ABMultiValue>;

// One person of the address book: texts, a birthday, multi-values and image data. A record
// made by `createPerson` has no id until a book it was added to is saved. Used by one thread
// at a time, like the book that handed it out.
class ABRecord {
 public:
  static std::shared_ptr<ABRecord> createPerson();

  ABRecordID recordID() const { return recordID_; }
  ABRecordType recordType() const { return kABPersonType; }
  static ABPropertyType typeOfProperty(ABPropertyID property);

  ABValue copyValue(ABPropertyID property) const;
  // The text of a text property; empty when it has none.
  std::string text(ABPropertyID property) const;
  // Refuses an unknown property and a value of another kind than the property's (a text for
  // the birthday, a list of texts for the addresses); the monostate removes the value.
  bool setValue(ABPropertyID property, const ABValue& value);
  bool removeValue(ABPropertyID property);
  // The name parts that have text, prefix to suffix, separated by one space.
  std::string compositeName() const;

  bool hasImageData() const { return image_.has_value(); }
  std::optional<std::string> copyImageData() const { return image_; }
  // Empty data is refused.
  bool setImageData(std::string bytes);
  bool removeImageData();

  // For the store.
  bool isModified() const { return modified_; }
  void markSaved(ABRecordID recordID);
  // The multi-values in their stored form: {"<property>": multi-value, ...}.
  std::string storedMultiValues() const;
  // Adopts a stored row; the multi-value text is read when a multi-value is first asked for.
  void loadStored(ABRecordID recordID, std::array<std::optional<std::string>, 10> texts,
                  std::optional<double> birthday, std::string multiValues,
                  std::optional<std::string> image);
  std::optional<double> birthday() const { return birthday_; }

 private:
  static constexpr ABPropertyID kFirstMulti = kABPersonPhoneProperty;
  void parseStoredMultiValues() const;

  ABRecordID recordID_ = kABRecordInvalidID;
  std::array<std::optional<std::string>, 10> texts_;
  std::optional<double> birthday_;
  mutable std::array<std::optional<ABMultiValue>, kABPersonPropertyCount - kFirstMulti> multi_;
  mutable std::string storedMulti_;
  std::optional<std::string> image_;
  bool modified_ = false;
};

using ABRecordRef = std::shared_ptr<ABRecord>;
