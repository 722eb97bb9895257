#pragma once

#include "platform/maps/MAAnimatedAnnotation.h"
#include "plugins/location/nativemap/ZVMapMarkerModel.h"

// A page marker on the map: an animated annotation carrying its model. The controller copies
// the model's coordinate and title onto it whenever it makes or updates the marker.
class ZVAMapMarker : public MAAnimatedAnnotation {
  OBJC_CLASS(ZVAMapMarker, MAAnimatedAnnotation);

  Ref<ZVMapMarkerModel> markerModel;

  // While moving: the direction of travel when the move turns the marker itself, else the
  // move's fixed rotation when above 0, else 0.
  double rotateDegree() const override;
};
