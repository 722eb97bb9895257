/*
 * Builds headings from an angle and a time stored exactly as given, so callers bring the angle
 * into range first.
 */
#include "platform/location/CLHeading.h"

OBJC_IMPLEMENT(CLHeading) {
  builder.method<&CLHeading::trueHeading>("trueHeading").method<&CLHeading::timestamp>("timestamp");
}

Ref<CLHeading> CLHeading::make(double trueHeading, double timestamp) {
  auto heading = objc_new<CLHeading>();
  heading->trueHeading_ = trueHeading;
  heading->timestamp_ = timestamp;
  return heading;
}
