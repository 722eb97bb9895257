/*
 * Builds a placemark by moving the given fields and location into a new object, without checking
 * either.
 */
#include "platform/location/CLPlacemark.h"

OBJC_IMPLEMENT(CLPlacemark) {
  builder.method<&CLPlacemark::location>("location");
}

Ref<CLPlacemark> CLPlacemark::make(Fields fields, Ref<CLLocation> location) {
  auto placemark = objc_new<CLPlacemark>();
  placemark->fields_ = std::move(fields);
  placemark->location_ = std::move(location);
  return placemark;
}
