/*
 * Copies the map SDK's re-geocode fields into the plugin's own address type, where `number`
 * becomes `streetNum` and `formattedAddress` becomes `addresses`; a null result gives a null
 * address.
 */
#include "plugins/location/NXAMapAddress.h"

OBJC_IMPLEMENT(NXAMapAddress) {}

Ref<NXAMapAddress> NXAMapAddress::addressWithGeoCodeResult(Ref<AMapLocationReGeocode> result) {
  if (result == nullptr) return nullptr;
  const AMapLocationReGeocode::Fields& fields = result->fields();
  auto address = objc_new<NXAMapAddress>();
  address->province = fields.province;
  address->city = fields.city;
  address->district = fields.district;
  address->street = fields.street;
  address->streetNum = fields.number;
  address->poiName = fields.POIName;
  address->addresses = fields.formattedAddress;
  return address;
}
