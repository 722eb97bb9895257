#pragma once

#include "platform/maps/MAAnnotationView.h"
#include "platform/maps/MAMapView.h"
#include "platform/maps/MAPointAnnotation.h"

// A node of a route on the map: its kind picks the picture, its direction turns the arrow.
class NXGISMarker : public MAPointAnnotation {
  OBJC_CLASS(NXGISMarker, MAPointAnnotation);

 public:
  enum Type { start = 0, end = 1, bus = 2, node = 3, direction = 4 };

  static Ref<NXGISMarker> markerAt(CLLocationCoordinate2D coordinate, std::string title, int type,
                                   int degree);

  bool hidden() const { return hidden_; }
  void setHidden(bool hidden) { hidden_ = hidden; }
  int type() const { return type_; }
  int degree() const { return degree_; }

  // The node's view on a map: reused under its kind's identifier, with the SDK picture, the
  // callout shown, hidden with the node. Null for an unknown kind.
  Ref<MAAnnotationView> routeAnnotationViewOnMap(const Ref<MAMapView>& map);

 private:
  bool hidden_ = false;
  int type_ = node;
  int degree_ = 0;
};
