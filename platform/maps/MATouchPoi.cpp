/*
 * Builds a touched place in one step, writing the private fields directly because there are no
 * setters.
 */
#include "platform/maps/MATouchPoi.h"

OBJC_IMPLEMENT(MATouchPoi) {}

Ref<MATouchPoi> MATouchPoi::make(std::string name, CLLocationCoordinate2D coordinate,
                                 std::string uid) {
  auto poi = objc_new<MATouchPoi>();
  poi->name_ = std::move(name);
  poi->coordinate_ = coordinate;
  poi->uid_ = std::move(uid);
  return poi;
}
