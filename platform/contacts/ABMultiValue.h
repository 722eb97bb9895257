#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "platform/contacts/ABTypes.h"

// An ordered list of (value, label, identifier) entries of one kind: texts, or dictionaries of
// texts. Identifiers are given in order of addition and never reused within the list, so a
// page can name an entry across edits and runs. A value type: a copy is the mutable copy.
class ABMultiValue {
 public:
  using Json = nlohmann::ordered_json;
  struct Entry {
    ABMultiValueIdentifier identifier;
    std::optional<std::string> label;
    Json value;
  };

  explicit ABMultiValue(ABPropertyType kind) : kind_(kind) {}

  ABPropertyType propertyType() const { return kind_; }
  long count() const { return static_cast<long>(entries_.size()); }
  const std::vector<Entry>& entries() const { return entries_; }
  // Null / none / invalid past the end.
  Json valueAtIndex(long index) const;
  std::optional<std::string> labelAtIndex(long index) const;
  ABMultiValueIdentifier identifierAtIndex(long index) const;
  // -1 when no entry has it.
  long indexForIdentifier(ABMultiValueIdentifier identifier) const;
  Json copyArrayOfAllValues() const;

  // Each refuses a value of the wrong kind (a text for a dictionary list or the reverse; a
  // dictionary whose members are not all texts) and an index out of range.
  bool addValueAndLabel(const Json& value, std::optional<std::string> label,
                        ABMultiValueIdentifier* identifier = nullptr);
  bool replaceValueAtIndex(const Json& value, long index);
  bool replaceLabelAtIndex(std::optional<std::string> label, long index);
  bool removeValueAndLabelAtIndex(long index);

  // The stored form: {"next": N, "entries": [[identifier, label or null, value], ...]}.
  Json toStored() const;
  // Nullopt when `stored` is not that form for this kind.
  static std::optional<ABMultiValue> fromStored(ABPropertyType kind, const Json& stored);

 private:
  bool accepts(const Json& value) const;
  bool inRange(long index) const { return index >= 0 && index < count(); }

  ABPropertyType kind_;
  std::vector<Entry> entries_;
  ABMultiValueIdentifier next_ = 0;
};
