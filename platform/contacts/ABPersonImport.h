#pragma once

#include <nlohmann/json.hpp>
#include <vector>

#include "platform/contacts/ABRecord.h"

// The device's contact import: people written as W3C-style contact objects ("name" {...},
// "nickname", "phoneNumbers", "emails", "urls", "addresses", "ims" [{"type", "value" or the
// address parts}], "organizations" [{"name", "title", "department"}], "birthday" in ms since
// 1970, "note") become new person records. Members of the wrong kind are passed over; a
// list entry that is not an object is skipped, and so is anything that is not an object.
class ABPersonImport {
 public:
  static std::vector<ABRecordRef> peopleFromJSON(const nlohmann::ordered_json& people);
  static ABRecordRef personFromJSON(const nlohmann::ordered_json& contact);
};
