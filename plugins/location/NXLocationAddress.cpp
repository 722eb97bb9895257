/*
 * Builds the JSON form of an address by passing each field through one helper that picks text,
 * null or no key.
 */
#include "plugins/location/NXLocationAddress.h"

using Json = nlohmann::ordered_json;

OBJC_IMPLEMENT(NXLocationAddress) {}

namespace {
// An unset city becomes "city": null when isNull is true and no key otherwise; a set but empty
// string is still written.
void setDict(Json& dict, const NXLocationAddress::Field& value, const char* key, bool isNull) {
  if (value) {
    dict[key] = *value;
  } else if (isNull) {
    dict[key] = nullptr;
  }
}
}  // namespace

Json NXLocationAddress::toJSObject(bool nullFlag) const {
  // Starts as an object because a default Json is null, which an address without fields would
  // otherwise stay.
  Json address = Json::object();
  setDict(address, country, "country", nullFlag);
  setDict(address, province, "province", nullFlag);
  setDict(address, city, "city", nullFlag);
  setDict(address, district, "district", nullFlag);
  setDict(address, street, "street", nullFlag);
  setDict(address, poiName, "poiName", nullFlag);
  setDict(address, postalCode, "postalCode", nullFlag);
  setDict(address, cityCode, "cityCode", nullFlag);
  setDict(address, streetNum, "streetNum", nullFlag);
  Json object{{"address", std::move(address)}};
  setDict(object, addresses, "addresses", nullFlag);
  return object;
}
