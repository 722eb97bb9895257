#pragma once

#include "platform/maps/MAMultiPolyline.h"
#include "plugins/location/nativemap/ZVPolylineModel.h"

// A page polyline on the map, carrying its model.
class ZVAMapPolyline : public MAMultiPolyline {
  OBJC_CLASS(ZVAMapPolyline, MAMultiPolyline);

  Ref<ZVPolylineModel> polylineModel;
};
