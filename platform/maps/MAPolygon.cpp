/*
 * Makes a polygon overlay by moving the given coordinates into a new shape.
 */
#include "platform/maps/MAPolygon.h"

OBJC_IMPLEMENT(MAPolygon) {}

Ref<MAPolygon> MAPolygon::polygonWithCoordinates(std::vector<CLLocationCoordinate2D> coordinates) {
  auto shape = objc_new<MAPolygon>();
  shape->setCoordinates(std::move(coordinates));
  return shape;
}
