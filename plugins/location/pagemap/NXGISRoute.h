#pragma once

#include "plugins/location/pagemap/NXGISOverlay.h"

// A driving or walking route from a search, or a straight route between two page points.
class NXGISRoute : public NXGISOverlay {
  OBJC_CLASS(NXGISRoute, NXGISOverlay);

 public:
  // [start point, end point]: a start and an end marker and the straight line between them.
  // Null unless both points are dictionaries with readable coordinates.
  Ref<NXGISRoute> initWithUUID_args(const std::string& uuid, const Json& args);
  // One path of a route answer: a node per step, the end marker, the line through every step.
  static Ref<NXGISRoute> routeWithRoute_withOrigin_withDest(const AMapPath& path,
                                                            AMapGeoPoint origin,
                                                            AMapGeoPoint destination);
};
