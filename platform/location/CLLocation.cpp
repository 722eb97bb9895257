/*
 * Wraps a copy of a fix in an object whose values are readable through registered selectors, and
 * leaves distance calculations to the geodesy helper.
 */
#include "platform/location/CLLocation.h"

#include "platform/location/CLGeodesy.h"

OBJC_IMPLEMENT(CLLocation) {
  builder.method<&CLLocation::latitude>("latitude")
      .method<&CLLocation::longitude>("longitude")
      .method<&CLLocation::altitude>("altitude")
      .method<&CLLocation::horizontalAccuracy>("horizontalAccuracy")
      .method<&CLLocation::verticalAccuracy>("verticalAccuracy")
      .method<&CLLocation::speed>("speed")
      .method<&CLLocation::course>("course")
      .method<&CLLocation::timestamp>("timestamp")
      .method<&CLLocation::distanceFromLocation>("distanceFromLocation:");
}

Ref<CLLocation> CLLocation::make(const Fix& fix) {
  auto location = objc_new<CLLocation>();
  location->fix_ = fix;
  return location;
}

double CLLocation::distanceFromLocation(Ref<CLLocation> other) const {
  // A null location gives 0, the same answer as an identical position, so callers that must tell
  // them apart test for null first.
  if (other == nullptr) return 0;
  return CLGeodesy::distance(fix_.latitude, fix_.longitude, other->latitude(), other->longitude());
}
