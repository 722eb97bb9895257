#include "platform/maps/MACircle.h"

OBJC_IMPLEMENT(MACircle) {}

Ref<MACircle> MACircle::circleWithCenterCoordinate(CLLocationCoordinate2D center, double radius) {
  auto circle = objc_new<MACircle>();
  circle->setCoordinates({center});
  circle->radius_ = radius > 0 ? radius : 0;
  return circle;
}

MAMapRect MACircle::boundingMapRect() const {
  MAMapPoint centre = MAMapPointForCoordinate(coordinate());
  double span = radius_ / MAMetersPerMapPointAtLatitude(coordinate().latitude);
  return {{centre.x - span, centre.y - span}, 2 * span, 2 * span};
}
