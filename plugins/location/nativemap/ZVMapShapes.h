#pragma once

#include <nlohmann/json.hpp>
#include <vector>

#include "platform/maps/MAMapView.h"
#include "plugins/location/nativemap/ZVAMapCircle.h"
#include "plugins/location/nativemap/ZVAMapPolygon.h"
#include "plugins/location/nativemap/ZVAMapPolyline.h"

class WXSDKInstance;

// The map controller's polylines, polygons and circles: each attribute value replaces all
// shapes of its kind, and the renderers draw them with the models' colours, widths and
// styles. Main thread.
class ZVMapShapes {
 public:
  using Json = nlohmann::ordered_json;

  static Ref<UIColor> defaultStrokeColor();
  static Ref<UIColor> defaultFillColor();
  // "abovebuildings": drawn above roads and below labels; anything else above labels.
  static int levelOf(const std::string& level);
  // The coordinates of the point dictionaries holding both values, in order.
  static std::vector<CLLocationCoordinate2D> coordinatesOf(const Json& points);

  void addPolyline(MAMapView& map, const Json& items, const Ref<WXSDKInstance>& instance);
  void addPolygon(MAMapView& map, const Json& items, const Ref<WXSDKInstance>& instance);
  void addCircle(MAMapView& map, const Json& items, const Ref<WXSDKInstance>& instance);
  // The renderer of one of these shapes, or null for any other overlay.
  Ref<MAOverlayRenderer> rendererForOverlay(const Ref<MAOverlay>& overlay) const;

  const std::vector<Ref<ZVAMapPolyline>>& polylines() const { return polylines_; }
  const std::vector<Ref<ZVAMapPolygon>>& polygons() const { return polygons_; }
  const std::vector<Ref<ZVAMapCircle>>& circles() const { return circles_; }

 private:
  static Ref<ZVAMapPolyline> makePolyline(const Ref<ZVPolylineModel>& model);
  static Ref<MAOverlayRenderer> polylineRenderer(const Ref<ZVAMapPolyline>& polyline);

  std::vector<Ref<ZVAMapPolyline>> polylines_;
  std::vector<Ref<ZVAMapPolygon>> polygons_;
  std::vector<Ref<ZVAMapCircle>> circles_;
};
