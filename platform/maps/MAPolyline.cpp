/*
 * Makes a polyline overlay by moving the given coordinates into a new shape.
 */
#include "platform/maps/MAPolyline.h"

OBJC_IMPLEMENT(MAPolyline) {}

Ref<MAPolyline> MAPolyline::polylineWithCoordinates(
    std::vector<CLLocationCoordinate2D> coordinates) {
  auto shape = objc_new<MAPolyline>();
  shape->setCoordinates(std::move(coordinates));
  return shape;
}
