/*
 * Turns the page's shape lists into map overlays and supplies the renderers that draw them. An add
 * method removes the previous overlays of its kind, converts each item to a model, attaches the
 * model to a new overlay and adds that to the map. When a renderer is needed, rendererForOverlay
 * recognises the overlay by its class and reads the style from the attached model. The model must
 * therefore be in place before the overlay reaches the map.
 */
#include "plugins/location/nativemap/ZVMapShapes.h"

#include "host/WXConvert.h"
#include "platform/maps/MACircleRenderer.h"
#include "platform/maps/MAMultiColoredPolylineRenderer.h"
#include "platform/maps/MAPolygonRenderer.h"
#include "platform/maps/MAResourceImage.h"
#include "plugins/location/nativemap/WXConvertZVMap.h"
#include "plugins/location/nativemap/ZVExtend.h"

namespace {

using Json = nlohmann::ordered_json;

// The fallback applies whenever the conversion yields no colour, so renderers are not handed a
// null one.
Ref<UIColor> colorOr(const Json& value, const Ref<UIColor>& fallback) {
  Ref<UIColor> color = WXConvert::UIColor(value);
  return color != nullptr ? color : fallback;
}

// The overlays leave the map before the list is cleared, because the list holds the handles needed
// to remove them.
template <class Shape>
void removeAll(MAMapView& map, std::vector<Ref<Shape>>& shapes) {
  for (const auto& shape : shapes) map.removeOverlay(shape);
  shapes.clear();
}

}  // namespace

Ref<UIColor> ZVMapShapes::defaultStrokeColor() {
  return UIColor::colorWithRed_green_blue_alpha(0.3, 0.63, 0.89, 0.8);
}

Ref<UIColor> ZVMapShapes::defaultFillColor() {
  return UIColor::colorWithRed_green_blue_alpha(0.77, 0.88, 0.94, 0.8);
}

// The match is exact; an empty or unknown level falls to the second case.
int ZVMapShapes::levelOf(const std::string& level) {
  return level == "abovebuildings" ? MAMapView::MAOverlayLevelAboveRoads
                                   : MAMapView::MAOverlayLevelAboveLabels;
}

std::vector<CLLocationCoordinate2D> ZVMapShapes::coordinatesOf(const Json& points) {
  std::vector<CLLocationCoordinate2D> coordinates;
  // Anything but an array gives an empty list rather than an error.
  if (!points.is_array()) return coordinates;
  for (const Json& point : points) {
    const Json* longitude = ZVExtend::zv_safeObjectForKey(point, "longitude");
    const Json* latitude = ZVExtend::zv_safeObjectForKey(point, "latitude");
    // A point without both values has no place on the line; it is left out.
    if (longitude == nullptr || latitude == nullptr) continue;
    coordinates.push_back(WXConvertZVMap::CLLocationCoordinate2DLongitude_latitude(
        WXConvert::CGFloat(*longitude), WXConvert::CGFloat(*latitude)));
  }
  return coordinates;
}

// The coordinates may be fewer than the model's points, since incomplete points are dropped, so
// counts and style indexes below are taken from the converted list.
Ref<ZVAMapPolyline> ZVMapShapes::makePolyline(const Ref<ZVPolylineModel>& model) {
  const std::vector<CLLocationCoordinate2D> coordinates = coordinatesOf(model->points);
  auto polyline = objc_new<ZVAMapPolyline>();
  std::vector<unsigned long> styles;
  if (model->_colorList.is_array() && !model->_colorList.empty()) {
    for (const Json& entry : model->_colorList) {
      // An entry that is not a colour becomes the default stroke instead of being skipped, so
      // later colours keep their positions in the list.
      model->colorList.push_back(colorOr(entry, defaultStrokeColor()));
    }
    // One index per coordinate, not per colour: four coordinates give 0, 1, 2, 3. Without a colour
    // list the indexes stay empty.
    for (unsigned long index = 0; index < coordinates.size(); ++index) styles.push_back(index);
    // The colour list replaces the single colour.
    model->color.clear();
  }
  // colorList is appended to above, so a raw list left in place would add its colours again if the
  // model were converted a second time.
  model->_colorList = Json();
  polyline->setPolylineWithCoordinates_count_drawStyleIndexes(coordinates, coordinates.size(),
                                                              std::move(styles));
  polyline->polylineModel = model;
  return polyline;
}

void ZVMapShapes::addPolyline(MAMapView& map, const Json& items,
                              const Ref<WXSDKInstance>& instance) {
  // The old lines go first even if no new item converts, so an empty list simply clears them.
  removeAll(map, polylines_);
  for (const Json& item : items) {
    Ref<ZVPolylineModel> model = WXConvertZVMap::Polyline_pixelScaleFactor(item, instance);
    if (model == nullptr) continue;
    Ref<ZVAMapPolyline> polyline = makePolyline(model);
    // Kept as well as added, since the next call needs the same object to take it off the map.
    polylines_.push_back(polyline);
    map.addOverlay_level(polyline, levelOf(model->level));
  }
}

void ZVMapShapes::addPolygon(MAMapView& map, const Json& items,
                             const Ref<WXSDKInstance>& instance) {
  removeAll(map, polygons_);
  for (const Json& item : items) {
    Ref<ZVPolygonModel> model = WXConvertZVMap::Polygon_pixelScaleFactor(item, instance);
    if (model == nullptr) continue;
    auto polygon = objc_new<ZVAMapPolygon>();
    polygon->setCoordinates(coordinatesOf(model->points));
    // Attached before the overlay is added, because the renderer dereferences it without a check.
    polygon->polygonModel = model;
    polygons_.push_back(polygon);
    map.addOverlay_level(polygon, levelOf(model->level));
  }
}

void ZVMapShapes::addCircle(MAMapView& map, const Json& items, const Ref<WXSDKInstance>& instance) {
  removeAll(map, circles_);
  for (const Json& item : items) {
    Ref<ZVCircleModel> model = WXConvertZVMap::Circle_pixelScaleFactor(item, instance);
    if (model == nullptr) continue;
    auto circle = objc_new<ZVAMapCircle>();
    // The geometry is fixed here from the model; widths and colours are read later, by the
    // renderer.
    circle->setCircleWithCenterCoordinate_radius(model->coord, model->radius);
    circle->circleModel = model;
    circles_.push_back(circle);
    map.addOverlay_level(circle, levelOf(model->level));
  }
}

Ref<MAOverlayRenderer> ZVMapShapes::polylineRenderer(const Ref<ZVAMapPolyline>& polyline) {
  const ZVPolylineModel& model = *polyline->polylineModel;
  // The type test must come first, as get would throw on a value that is not a string. An icon
  // path counts only on an arrow line.
  const bool arrowIcon = model.arrowLine && model.arrowIconPath.is_string() &&
                         !model.arrowIconPath.get<std::string>().empty();
  Ref<MAPolylineRenderer> renderer;
  // A gradient is drawn only without an arrow icon; with one, the line gets the plain renderer
  // even if it has a colour list.
  if (!model.colorList.empty() && !arrowIcon) {
    auto multi = objc_new<MAMultiColoredPolylineRenderer>()->initWithMultiPolyline(polyline);
    multi->setStrokeColors(model.colorList);
    multi->setGradient(true);
    renderer = multi;
  } else {
    renderer = objc_new<MAPolylineRenderer>()->initWithOverlay(polyline);
    renderer->setStrokeColor(colorOr(model.color, defaultStrokeColor()));
  }
  renderer->setLineJoinType(MAPolylineRenderer::kMALineJoinRound);
  renderer->setLineCapType(MAPolylineRenderer::kMALineCapButt);
  renderer->setLineWidth(model.width);
  renderer->setLineDashType(model.dottedLine ? MAPolylineRenderer::kMALineDashTypeSquare
                                             : MAPolylineRenderer::kMALineDashTypeNone);
  // The bundled arrow texture stands in when the page asked for arrows but named no icon. It
  // applies to either renderer.
  if (model.arrowLine && !arrowIcon) {
    renderer->setStrokeImage(
        MAResourceImage::imageNamed("AMap.bundle/images/traffic_texture_blue"));
  }
  return renderer;
}

// The casts tell the three kinds apart by class. Each branch expects its overlay to carry a model,
// as those made by the add methods do.
Ref<MAOverlayRenderer> ZVMapShapes::rendererForOverlay(const Ref<MAOverlay>& overlay) const {
  if (auto polyline = std::dynamic_pointer_cast<ZVAMapPolyline>(overlay)) {
    return polylineRenderer(polyline);
  }
  if (auto polygon = std::dynamic_pointer_cast<ZVAMapPolygon>(overlay)) {
    auto renderer = MAPolygonRenderer::rendererWithPolygon(polygon);
    renderer->setLineWidth(polygon->polygonModel->strokeWidth);
    renderer->setStrokeColor(colorOr(polygon->polygonModel->strokeColor, defaultStrokeColor()));
    renderer->setFillColor(colorOr(polygon->polygonModel->fillColor, defaultFillColor()));
    return renderer;
  }
  if (auto circle = std::dynamic_pointer_cast<ZVAMapCircle>(overlay)) {
    auto renderer = MACircleRenderer::rendererWithCircle(circle);
    renderer->setLineWidth(circle->circleModel->strokeWidth);
    renderer->setStrokeColor(colorOr(circle->circleModel->color, defaultStrokeColor()));
    renderer->setFillColor(colorOr(circle->circleModel->fillColor, defaultFillColor()));
    return renderer;
  }
  return nullptr;
}
