/*
 * Copies a placemark's fields into the plugin's address object under the plugin's own names:
 * administrativeArea becomes province, locality becomes city, thoroughfare becomes street, and the
 * placemark's name goes into addresses.
 */
#include "plugins/location/NXSystemLocationAddress.h"

OBJC_IMPLEMENT(NXSystemLocationAddress) {}

Ref<NXSystemLocationAddress> NXSystemLocationAddress::addressWithCLPlacemark(
    Ref<CLPlacemark> placemark) {
  if (placemark == nullptr) return nullptr;
  const CLPlacemark::Fields& fields = placemark->fields();
  auto address = objc_new<NXSystemLocationAddress>();
  address->country = fields.country;
  address->province = fields.administrativeArea;
  address->city = fields.locality;
  address->district = fields.subLocality;
  address->street = fields.thoroughfare;
  address->streetNum = fields.subThoroughfare;
  address->postalCode = fields.postalCode;
  address->addresses = fields.name;
  return address;
}
