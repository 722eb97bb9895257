#pragma once

#include "plugins/location/nativemap/ZVMapCalloutModel.h"

// A callout drawn by a child element of the page rather than by the map: only its `display`
// and anchors are used.
class ZVMapCustomCalloutModel : public ZVMapCalloutModel {
  OBJC_CLASS(ZVMapCustomCalloutModel, ZVMapCalloutModel);
};
