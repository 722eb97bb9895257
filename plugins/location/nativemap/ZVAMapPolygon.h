#pragma once

#include "platform/maps/MAPolygon.h"
#include "plugins/location/nativemap/ZVPolygonModel.h"

// A page polygon on the map, carrying its model.
class ZVAMapPolygon : public MAPolygon {
  OBJC_CLASS(ZVAMapPolygon, MAPolygon);

  Ref<ZVPolygonModel> polygonModel;
};
