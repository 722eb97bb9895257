#pragma once

#include "platform/maps/MACircle.h"
#include "plugins/location/nativemap/ZVCircleModel.h"

// A page circle on the map, carrying its model.
class ZVAMapCircle : public MACircle {
  OBJC_CLASS(ZVAMapCircle, MACircle);

  Ref<ZVCircleModel> circleModel;
};
