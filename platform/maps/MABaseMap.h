#pragma once

#include "platform/graphics/CGContext.h"
#include "platform/maps/MATouchPoi.h"

class MAMapView;

// The base map under a map view's overlays, from the world map (`CLWorldMap`): roads from
// zoom 12 (expressways wider and orange, toll roads yellow, paths thin) and a dot per place
// from zoom 15, where a tap within `kTapRadius` points of a dot hits that place.
class MABaseMap {
 public:
  static constexpr double kRoadZoom = 12;
  static constexpr double kPlaceZoom = 15;
  static constexpr double kTapRadius = 10;
  static constexpr long kMaxPlaces = 500;  // dots drawn at most, nearest the centre first

  static void drawInContext(CGContextRef context, const MAMapView& map);
  // The place nearest the point within the tap radius, or null.
  static Ref<MATouchPoi> poiAtPoint(const MAMapView& map, CGPoint point);
};
