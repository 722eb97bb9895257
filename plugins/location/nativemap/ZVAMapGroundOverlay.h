#pragma once

#include <string>

#include "platform/maps/MAGroundOverlay.h"

// A page ground overlay, found again by its id among the map's overlays.
class ZVAMapGroundOverlay : public MAGroundOverlay {
  OBJC_CLASS(ZVAMapGroundOverlay, MAGroundOverlay);

  std::string _id;
  unsigned long zIndex = 1;
};
