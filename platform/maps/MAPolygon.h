#pragma once

#include "platform/maps/MAOverlay.h"

// A closed area whose outline runs through its coordinates, in order.
class MAPolygon : public MAOverlay {
  OBJC_CLASS(MAPolygon, MAOverlay);

  static Ref<MAPolygon> polygonWithCoordinates(std::vector<CLLocationCoordinate2D> coordinates);
};
