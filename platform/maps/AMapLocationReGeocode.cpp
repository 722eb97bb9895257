/*
 * Wraps an address in an object; make() moves the fields in whole.
 */
#include "platform/maps/AMapLocationReGeocode.h"

OBJC_IMPLEMENT(AMapLocationReGeocode) {}

Ref<AMapLocationReGeocode> AMapLocationReGeocode::make(Fields fields) {
  auto regeocode = objc_new<AMapLocationReGeocode>();
  regeocode->fields_ = std::move(fields);
  return regeocode;
}
