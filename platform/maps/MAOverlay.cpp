/*
 * Projects the overlay's coordinates to map points and bounds them, afresh on each call.
 */
#include "platform/maps/MAOverlay.h"

OBJC_IMPLEMENT(MAOverlay) {}

MAMapRect MAOverlay::boundingMapRect() const {
  std::vector<MAMapPoint> points;
  points.reserve(coordinates_.size());
  for (const auto& coordinate : coordinates_) points.push_back(MAMapPointForCoordinate(coordinate));
  return MAMapRectBounding(points);
}
