#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "platform/objc/ClassBuilder.h"

// The address that comes with a position. Absent fields are nullopt.
class NXLocationAddress : public NSObject {
  OBJC_CLASS(NXLocationAddress, NSObject);
  using Field = std::optional<std::string>;

  Field country;
  Field province;
  Field city;
  Field district;
  Field street;
  Field streetNum;
  Field poiName;
  Field postalCode;
  Field cityCode;
  Field addresses;  // the whole address as one text

  // {"address": {"country", "province", "city", "district", "street", "poiName",
  // "postalCode", "cityCode", "streetNum"}, "addresses": TEXT}: an absent field is null when
  // `nullFlag`, else left out ("address" itself is always there).
  nlohmann::ordered_json toJSObject(bool nullFlag) const;
};
