/*
 * Picks a marker's angle from its model: the base class's heading or a fixed rotation, where -30
 * gives 0.
 */
#include "plugins/location/nativemap/ZVAMapMarker.h"

#include "platform/objc/ClassBuilder.h"

OBJC_IMPLEMENT(ZVAMapMarker) {}

double ZVAMapMarker::rotateDegree() const {
  if (markerModel == nullptr) return 0;
  if (markerModel->autoTranslateRotate) return MAAnimatedAnnotation::rotateDegree();
  return markerModel->translateRotate > 0 ? markerModel->translateRotate : 0;
}
