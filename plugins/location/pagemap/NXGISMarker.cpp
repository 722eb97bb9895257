/*
 * Builds route nodes and dresses the map's annotation views for them. The node kind indexes one
 * table that gives both the picture and the reuse identifier, so a recycled view already has the
 * right picture and only its annotation, turn and visibility are set again.
 */
#include "plugins/location/pagemap/NXGISMarker.h"

#include <cmath>

#include "platform/maps/MAResourceImage.h"

OBJC_IMPLEMENT(NXGISMarker) {}

namespace {
struct NodeKind {
  const char* identifier;
  const char* image;
};
// The order must follow `NXGISMarker::Type`, since the kind is used as the index: 2 gives
// `bus_node`, 4 gives `route_node`.
constexpr NodeKind kKinds[] = {
    {"start_node", "AMap.bundle/images/icon_nav_start"},
    {"end_node", "AMap.bundle/images/icon_nav_end"},
    {"bus_node", "AMap.bundle/images/icon_nav_bus"},
    {"rail_node", "AMap.bundle/images/icon_nav_rail"},
    {"route_node", "AMap.bundle/images/icon_direction"},
};
}  // namespace

Ref<NXGISMarker> NXGISMarker::markerAt(CLLocationCoordinate2D coordinate, std::string title,
                                       int type, int degree) {
  auto marker = objc_new<NXGISMarker>();
  marker->setCoordinate(coordinate);
  marker->setTitle(std::move(title));
  marker->type_ = type;
  marker->degree_ = degree;
  return marker;
}

// The arrow turns with the view (the host has no rotated-picture helper), so a reused view is
// turned afresh for each node.
Ref<MAAnnotationView> NXGISMarker::routeAnnotationViewOnMap(const Ref<MAMapView>& map) {
  if (type_ < start || type_ > direction || map == nullptr) return nullptr;
  const NodeKind& kind = kKinds[type_];
  auto view = map->dequeueReusableAnnotationViewWithIdentifier(kind.identifier);
  if (view == nullptr) {
    view = objc_new<MAAnnotationView>();
    view->initWithAnnotation_reuseIdentifier(std::static_pointer_cast<NXGISMarker>(self()),
                                             kind.identifier);
    view->setImage(MAResourceImage::imageNamed(kind.image));
    view->setCanShowCallout(true);
    // Shifts the view up by half its height so that its foot marks the coordinate: a view 40
    // points high moves by -20.
    if (type_ == start || type_ == end) view->setCenterOffset({0, -view->bounds().size.height / 2});
  }
  view->setAnnotation(std::static_pointer_cast<NXGISMarker>(self()));
  // The rotation takes radians: 90 degrees become about 1.57.
  if (type_ == direction) view->setTransform(CGAffineTransformMakeRotation(degree_ * M_PI / 180));
  view->setHidden(hidden_);
  return view;
}
