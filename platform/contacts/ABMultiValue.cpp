/*
 * Edits a list of labelled values and converts it to and from JSON. Entries are reached by index,
 * which shifts when an earlier one is removed, or by identifier, which stays the same. Each value
 * passes accepts before it enters the list, whether added, replaced or read back. The counter
 * next_ stays above every identifier in use and is stored with the entries, so a removed one is
 * not given out again after loading.
 */
#include "platform/contacts/ABMultiValue.h"

#include <algorithm>
#include <limits>

using Json = nlohmann::ordered_json;

Json ABMultiValue::valueAtIndex(long index) const {
  // Out of range gives JSON null, which accepts refuses for both kinds, so it cannot be mistaken
  // for an entry's value.
  return inRange(index) ? entries_[static_cast<std::size_t>(index)].value : Json();
}

std::optional<std::string> ABMultiValue::labelAtIndex(long index) const {
  return inRange(index) ? entries_[static_cast<std::size_t>(index)].label : std::nullopt;
}

ABMultiValueIdentifier ABMultiValue::identifierAtIndex(long index) const {
  return inRange(index) ? entries_[static_cast<std::size_t>(index)].identifier
                        : kABMultiValueInvalidIdentifier;
}

long ABMultiValue::indexForIdentifier(ABMultiValueIdentifier identifier) const {
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    if (entries_[i].identifier == identifier) return static_cast<long>(i);
  }
  return -1;
}

Json ABMultiValue::copyArrayOfAllValues() const {
  Json values = Json::array();
  for (const Entry& entry : entries_) values.push_back(entry.value);
  return values;
}

bool ABMultiValue::accepts(const Json& value) const {
  if (kind_ == kABMultiStringPropertyType) return value.is_string();
  // A list of any other kind accepts nothing. An empty dictionary passes, since it has no member
  // that is not a text.
  if (kind_ != kABMultiDictionaryPropertyType || !value.is_object()) return false;
  return std::all_of(value.begin(), value.end(),
                     [](const Json& member) { return member.is_string(); });
}

bool ABMultiValue::addValueAndLabel(const Json& value, std::optional<std::string> label,
                                    ABMultiValueIdentifier* identifier) {
  // The largest identifier is never given out, so the increment below cannot overflow.
  if (!accepts(value) || next_ == std::numeric_limits<ABMultiValueIdentifier>::max()) return false;
  entries_.push_back(Entry{next_, std::move(label), value});
  if (identifier != nullptr) *identifier = next_;
  // Removal does not lower the counter: after adding 0, 1 and 2 and removing 1, the next entry
  // gets identifier 3 at index 2.
  ++next_;
  return true;
}

bool ABMultiValue::replaceValueAtIndex(const Json& value, long index) {
  if (!accepts(value) || !inRange(index)) return false;
  // Only the value changes; the entry keeps its identifier and label.
  entries_[static_cast<std::size_t>(index)].value = value;
  return true;
}

bool ABMultiValue::replaceLabelAtIndex(std::optional<std::string> label, long index) {
  if (!inRange(index)) return false;
  entries_[static_cast<std::size_t>(index)].label = std::move(label);
  return true;
}

bool ABMultiValue::removeValueAndLabelAtIndex(long index) {
  if (!inRange(index)) return false;
  entries_.erase(entries_.begin() + index);
  return true;
}

Json ABMultiValue::toStored() const {
  Json list = Json::array();
  for (const Entry& entry : entries_) {
    list.push_back(
        Json::array({entry.identifier, entry.label ? Json(*entry.label) : Json(), entry.value}));
  }
  // The counter cannot be worked out from the entries alone, because the newest may have been
  // removed.
  return Json{{"next", next_}, {"entries", std::move(list)}};
}

std::optional<ABMultiValue> ABMultiValue::fromStored(ABPropertyType kind, const Json& stored) {
  if (!stored.is_object() || !stored.contains("next") || !stored.contains("entries")) {
    return std::nullopt;
  }
  const Json& next = stored["next"];
  const Json& list = stored["entries"];
  if (!next.is_number_integer() || !list.is_array()) return std::nullopt;
  ABMultiValue multi(kind);
  const auto limit = std::numeric_limits<ABMultiValueIdentifier>::max();
  for (const Json& item : list) {
    // One malformed entry rejects the whole list instead of being dropped.
    if (!item.is_array() || item.size() != 3 || !item[0].is_number_integer()) return std::nullopt;
    const auto identifier = item[0].get<std::int64_t>();
    // The upper bound leaves room for identifier + 1 below.
    if (identifier < 0 || identifier >= limit || !multi.accepts(item[2])) return std::nullopt;
    if (!item[1].is_null() && !item[1].is_string()) return std::nullopt;
    std::optional<std::string> label;
    if (item[1].is_string()) label = item[1].get<std::string>();
    multi.entries_.push_back(
        Entry{static_cast<ABMultiValueIdentifier>(identifier), std::move(label), item[2]});
    // Follows the highest identifier and not the last, since entries need not be in that order.
    multi.next_ = std::max(multi.next_, static_cast<ABMultiValueIdentifier>(identifier + 1));
  }
  const auto storedNext = next.get<std::int64_t>();
  // The stored counter can only raise the result. With entries 0 and 4 next_ is 5; a stored 7
  // makes it 7, while a stored 3 leaves it at 5.
  if (storedNext > multi.next_ && storedNext <= limit) {
    multi.next_ = static_cast<ABMultiValueIdentifier>(storedNext);
  }
  return multi;
}
