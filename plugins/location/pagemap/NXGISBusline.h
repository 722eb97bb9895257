#pragma once

#include "plugins/location/pagemap/NXGISOverlay.h"

// A transit plan from a search: walks and the bus line as one route.
class NXGISBusline : public NXGISOverlay {
  OBJC_CLASS(NXGISBusline, NXGISOverlay);

 public:
  // Per segment: a node per walking step, then a boarding node for its first bus line; the
  // first node of the first segment is the start. Then the end marker.
  static Ref<NXGISBusline> routeWithMABus(const AMapTransit& plan);
};
