#pragma once

#include <nlohmann/json.hpp>

#include "platform/contacts/ABRecord.h"

class NXPlugin;

// Fills a person record from a page's W3C-style contact dictionary: in create mode for a new
// record, in update mode for a stored one, where list entries that carry an entry "id" edit
// that entry and the others are appended. Refused writes are logged and the fill goes on;
// only a refused image or a contact that is not a dictionary fails it.
class NXContactUpdate {
 public:
  using Json = nlohmann::ordered_json;

  // `plugin` gives the application and the calling page that photo paths are read against.
  NXContactUpdate(ABRecord& record, const NXPlugin& plugin) : record_(record), plugin_(plugin) {}

  bool fill(const Json& contact, bool update);

 private:
  void setValue(const Json& value, ABPropertyID property, bool update);
  void setMultiValueStrings(const Json& list, ABPropertyID property, bool update);
  void setMultiValueDictionary(const Json& list, ABPropertyID property, bool update);
  void updateDictionaryEntry(ABMultiValue& multi, long index, const Json& entry,
                             const Json& subFields, bool ims);
  // The record components of one page entry; empty when it has none.
  Json translateW3Dict(const Json& entry, const Json& subFields, bool ims) const;
  bool setPhoto(const Json& photos, bool update);
  void removeProperty(ABPropertyID property);
  void storeMultiValue(ABPropertyID property, const ABMultiValue& multi);

  ABRecord& record_;
  const NXPlugin& plugin_;
};
