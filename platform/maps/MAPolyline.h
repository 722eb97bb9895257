#pragma once

#include "platform/maps/MAOverlay.h"

// A polyline through its coordinates, in order.
class MAPolyline : public MAOverlay {
  OBJC_CLASS(MAPolyline, MAOverlay);

  static Ref<MAPolyline> polylineWithCoordinates(std::vector<CLLocationCoordinate2D> coordinates);
};
