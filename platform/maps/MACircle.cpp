/*
 * Builds a circle from one centre and a radius in metres, and derives its bounding rect on the map
 * plane.
 */
#include "platform/maps/MACircle.h"

OBJC_IMPLEMENT(MACircle) {}

Ref<MACircle> MACircle::circleWithCenterCoordinate(CLLocationCoordinate2D center, double radius) {
  auto circle = objc_new<MACircle>();
  circle->setCircleWithCenterCoordinate_radius(center, radius);
  return circle;
}

void MACircle::setCircleWithCenterCoordinate_radius(CLLocationCoordinate2D center, double radius) {
  setCoordinates({center});
  // NaN fails the comparison too and becomes 0.
  radius_ = radius > 0 ? radius : 0;
}

MAMapRect MACircle::boundingMapRect() const {
  MAMapPoint centre = MAMapPointForCoordinate(coordinate());
  // Metres are converted at the centre's latitude; the same radius spans more map points farther
  // from the equator.
  double span = radius_ / MAMetersPerMapPointAtLatitude(coordinate().latitude);
  return {{centre.x - span, centre.y - span}, 2 * span, 2 * span};
}
