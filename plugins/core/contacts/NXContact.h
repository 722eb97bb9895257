#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "host/MVRAppContext.h"
#include "platform/contacts/ABRecord.h"

class NXPlugin;

// One person record and its W3C-style contact dictionary: the answer built from the record
// for a field set, the test of the record against a search value, and (NXContactUpdate) the
// record filled from a page's dictionary. Used on the main thread, like the book it came from.
class NXContact {
 public:
  using Json = nlohmann::ordered_json;

  // A search value prepared once for a whole scan: folded, read as a number, and converted
  // to a label when it is a type word.
  struct Search {
    std::string value;
    std::string folded;
    long long number = 0;
    std::optional<std::string> typeLabel;
    Json fields;
  };
  static Search prepareSearch(const std::string& value, Json fields);

  // init: a new, empty person; initFromABRecord:.
  NXContact();
  explicit NXContact(ABRecordRef record);

  const ABRecordRef& record() const { return record_; }
  const Json& returnFields() const { return returnFields_; }

  // toDictionary:allowNull:withAppContext: — null `fields` answers the id alone; `allowNull`
  // answers empty phone, e-mail and URL lists as null instead of [].
  Json toDictionary_allowNull_withAppContext(const Json& fields, bool allowNull,
                                             const Ref<MVRAppContext>& context);
  // foundValue:inFields:
  bool foundValue(const Search& search) const;
  bool foundValue_inFields(const std::string& value, const Json& fields) const;
  // setFromContactDict:asUpdate: (see NXContactUpdate); `plugin` reads photo paths.
  bool setFromContactDict_asUpdate(const Json& contact, bool update, const NXPlugin& plugin);

 private:
  Json extractName(const Json& subFields) const;
  Json extractMultiValue(ABPropertyID property, const Json& subFields, bool allowNull) const;
  Json extractAddresses(const Json& subFields) const;
  Json extractIms(const Json& subFields) const;
  Json extractOrganizations(const Json& subFields) const;
  Json textOrNull(ABPropertyID property) const;

  bool testStringValue(const std::string& text, const Search& search) const;
  bool testProperty(ABPropertyID property, const Search& search) const;
  bool testDateValue(const Search& search) const;
  bool testMultiValueStrings(ABPropertyID property, const Json& subFields,
                             const Search& search) const;
  bool testMultiValueDictionaries(ABPropertyID property, const Json& subFields,
                                  const Search& search) const;
  bool testNameFields(const Search& search) const;

  ABRecordRef record_;
  Json returnFields_;
};
