#include "plugins/location/pagemap/NXMapView.h"

#include <algorithm>
#include <cmath>

#include "platform/maps/MACircleRenderer.h"
#include "platform/maps/MAPolygonRenderer.h"
#include "platform/maps/MAPolylineRenderer.h"
#include "platform/maps/MAResourceImage.h"
#include "plugins/location/pagemap/NXMapCoordinate.h"
#include "plugins/location/pagemap/NXMapPlugin.h"
#include "plugins/location/pagemap/NXMapScripts.h"

namespace {
const char* const kMarkerReuseIdentifier = "io_zelvio_map_markerView";

double number(const nlohmann::ordered_json& value, double fallback) {
  return value.is_number() && std::isfinite(value.get<double>()) ? value.get<double>() : fallback;
}

nlohmann::ordered_json at(const nlohmann::ordered_json& args, std::size_t index) {
  return args.is_array() && index < args.size() ? args[index] : nlohmann::ordered_json();
}

int clampZoom(double zoom) {
  return static_cast<int>(std::clamp(std::isfinite(zoom) ? std::trunc(zoom) : 0.0,
                                     double(NXMapView::kMinZoom), double(NXMapView::kMaxZoom)));
}

const MVRJSOperable::Table<NXMapView>& operations() {
  static const MVRJSOperable::Table<NXMapView> table{{
      {"setZoom", &NXMapView::setZoomJS},
      {"setCenter", &NXMapView::setCenterJS},
      {"centerAndZoom", &NXMapView::centerAndZoomJS},
      {"getCurrentCenter", &NXMapView::getCurrentCenterJS},
      {"show", &NXMapView::showJS},
      {"hide", &NXMapView::hideJS},
      {"resize", &NXMapView::resizeJS},
      {"setMapType", &NXMapView::setMapTypeJS},
      {"addOverlay", &NXMapView::addOverlayJS},
      {"removeOverlay", &NXMapView::removeOverlayJS},
      {"clearOverlays", &NXMapView::clearOverlaysJS},
      {"reset", &NXMapView::resetJS},
      {"getBounds", &NXMapView::getBoundsJS},
  }};
  return table;
}
}  // namespace

OBJC_IMPLEMENT(NXMapView) {
  builder.method<&NXMapView::mapView_viewForAnnotation>("mapView:viewForAnnotation:")
      .method<&NXMapView::mapView_rendererForOverlay>("mapView:rendererForOverlay:")
      .method<&NXMapView::mapView_regionDidChangeAnimated>("mapView:regionDidChangeAnimated:")
      .method<&NXMapView::mapView_didSingleTappedAtCoordinate>(
          "mapView:didSingleTappedAtCoordinate:")
      .method<&NXMapView::mapView_didAnnotationViewTapped>("mapView:didAnnotationViewTapped:");
}

Ref<NXMapView> NXMapView::initViewWithArray(const Json& args) {
  if (!args.is_array()) return nullptr;
  nlohmann::ordered_json options = at(args, 0);
  if (options.is_object() && !options.contains("position")) options["position"] = "static";
  CGRect frame{};
  if (args.size() < 2) {
    nlohmann::ordered_json source = options.is_object() ? options : Json::object();
    frame = {{number(source.value("left", Json()), 0), number(source.value("top", Json()), 0)},
             {number(source.value("width", Json()), 0), number(source.value("height", Json()), 0)}};
  } else {
    frame = {{number(at(args, 1), 0), number(at(args, 2), 0)},
             {number(at(args, 3), 0), number(at(args, 4), 0)}};
    if (!options.is_object()) options = Json::object();
    const char* keys[] = {"left", "top", "width", "height"};
    double values[] = {frame.origin.x, frame.origin.y, frame.size.width, frame.size.height};
    for (int i = 0; i < 4; ++i) {
      if (!options.contains(keys[i])) options[keys[i]] = values[i];
    }
  }
  auto view = objc_new<NXMapView>();
  view->setUp(frame, options);
  return view;
}

void NXMapView::setUp(CGRect frame, const Json& options) {
  initWithFrame(frame);
  initWithOptions(options);
  mapView_ = objc_new<MAMapView>();
  mapView_->initWithFrame({{0, 0}, frame.size});
  mapView_->setDelegate(self());
  mapView_->setShowsCompass(false);
  mapView_->setRotateEnabled(false);
  setClipsToBounds(true);
  addSubview(mapView_);
  mapView_->setCenterCoordinate_animated({kDefaultLatitude, kDefaultLongitude}, false);
  nlohmann::ordered_json source = options.is_object() ? options : Json::object();
  if (auto centre = NXMapCoordinate::pointWithJSON(source.value("center", Json())))
    mapView_->setCenterCoordinate_animated(centre->point2CLCoordinate(), false);
  mapView_->setZoomLevel(clampZoom(number(source.value("zoom", Json()), 0)));
  if (source.contains("type")) setMapTypeJS(Json::array({source["type"]}));
}

void NXMapView::addEvtCallbackId(const std::string& webviewId) {
  if (std::find(onEventWebviewIds_.begin(), onEventWebviewIds_.end(), webviewId) ==
      onEventWebviewIds_.end())
    onEventWebviewIds_.push_back(webviewId);
}

int NXMapView::zoomLevel() const {
  return static_cast<int>(mapView_->zoomLevel());
}

std::optional<nlohmann::ordered_json> NXMapView::performJSOperation(const std::string& op,
                                                                    const Json& args) {
  return operations().perform(*this, op, args);
}

nlohmann::ordered_json NXMapView::setZoomJS(const Json& args) {
  if (at(args, 0).is_number()) mapView_->setZoomLevel(clampZoom(at(args, 0).get<double>()));
  return nullptr;
}

nlohmann::ordered_json NXMapView::setCenterJS(const Json& args) {
  if (auto centre = NXMapCoordinate::pointWithJSON(at(args, 0)))
    mapView_->setCenterCoordinate_animated(centre->point2CLCoordinate(), true);
  return nullptr;
}

nlohmann::ordered_json NXMapView::centerAndZoomJS(const Json& args) {
  if (NXMapCoordinate::pointWithJSON(at(args, 0)) == nullptr || !at(args, 1).is_number())
    return nullptr;
  setZoomJS(Json::array({at(args, 1)}));
  return setCenterJS(args);
}

nlohmann::ordered_json NXMapView::getCurrentCenterJS(const Json& args) {
  auto bridge = jsBridge();
  if (bridge == nullptr || !at(args, 0).is_string()) return nullptr;
  CLLocationCoordinate2D centre = mapView_->centerCoordinate();
  bridge->asyncWriteJavascript(
      NXMapScripts::currentCentre(centre.longitude, centre.latitude, at(args, 0)));
  return nullptr;
}

nlohmann::ordered_json NXMapView::showJS(const Json& args) {
  setHidden(false);
  if (at(args, 0).is_number()) resizeJS(args);
  return nullptr;
}

nlohmann::ordered_json NXMapView::hideJS(const Json&) {
  setHidden(true);
  return nullptr;
}

nlohmann::ordered_json NXMapView::resizeJS(const Json& args) {
  CGRect now = frame();
  setFrame({{number(at(args, 0), now.origin.x), number(at(args, 1), now.origin.y)},
            {number(at(args, 2), now.size.width), number(at(args, 3), now.size.height)}});
  setNeedsLayout();
  return nullptr;
}

nlohmann::ordered_json NXMapView::setMapTypeJS(const Json& args) {
  int type = at(args, 0) == "MAPTYPE_NORMAL" ? 0 : at(args, 0) == "MAPTYPE_SATELLITE" ? 1 : -1;
  if (type >= 0 && type != mapView_->mapType()) mapView_->setMapType(type);
  return nullptr;
}

nlohmann::ordered_json NXMapView::addOverlayJS(const Json& args) {
  auto bridge = jsBridge();
  if (bridge == nullptr || !at(args, 0).is_string()) return nullptr;
  auto object = bridge->__getNativeViewById(at(args, 0));
  if (auto marker = std::dynamic_pointer_cast<NXMapMarker>(object)) addMarker(marker);
  if (auto shape = std::dynamic_pointer_cast<NXMapOverlay>(object)) addMapOverlay(shape);
  if (auto route = std::dynamic_pointer_cast<NXGISOverlay>(object)) addGISOverlay(route);
  return nullptr;
}

nlohmann::ordered_json NXMapView::removeOverlayJS(const Json& args) {
  auto bridge = jsBridge();
  if (bridge == nullptr || !at(args, 0).is_string()) return nullptr;
  auto object = bridge->__getNativeViewById(at(args, 0));
  if (auto marker = std::dynamic_pointer_cast<NXMapMarker>(object)) removeMarker(marker);
  if (auto shape = std::dynamic_pointer_cast<NXMapOverlay>(object)) removeMapOverlay(shape);
  if (auto route = std::dynamic_pointer_cast<NXGISOverlay>(object)) removeGISOverlay(route);
  return nullptr;
}

nlohmann::ordered_json NXMapView::clearOverlaysJS(const Json&) {
  removeAllOverlay();
  return nullptr;
}

nlohmann::ordered_json NXMapView::resetJS(const Json&) {
  mapView_->setZoomLevel(12);
  mapView_->setCenterCoordinate_animated({kDefaultLatitude, kDefaultLongitude}, false);
  return nullptr;
}

nlohmann::ordered_json NXMapView::getBoundsJS(const Json&) {
  CGSize size = bounds().size;
  CLLocationCoordinate2D northEast =
      mapView_->convertPoint_toCoordinateFromView({size.width, 0}, nullptr);
  CLLocationCoordinate2D southWest =
      mapView_->convertPoint_toCoordinateFromView({0, size.height}, nullptr);
  return {{"northease", {{"longitude", northEast.longitude}, {"latitude", northEast.latitude}}},
          {"southwest", {{"longitude", southWest.longitude}, {"latitude", southWest.latitude}}}};
}

void NXMapView::addMarker(const Ref<NXMapMarker>& marker) {
  if (marker == nullptr || marker->belongMapview() != nullptr) return;
  marker->setBelongMapview(std::static_pointer_cast<NXMapView>(self()));
  markers_.push_back(marker);
  mapView_->addAnnotation(marker);
}

void NXMapView::removeMarker(const Ref<NXMapMarker>& marker) {
  if (marker == nullptr || marker->belongMapview().get() != this) return;
  marker->setBelongMapview(nullptr);
  std::erase(markers_, marker);
  mapView_->removeAnnotation(marker);
}

void NXMapView::markerChanged(const Ref<NXMapMarker>& marker) {
  mapView_->removeAnnotation(marker);
  mapView_->addAnnotation(marker);
}

void NXMapView::addMapOverlay(const Ref<NXMapOverlay>& shape) {
  if (shape == nullptr || shape->overlay() == nullptr || shape->belongMapview() != nullptr) return;
  shape->setBelongMapview(std::static_pointer_cast<NXMapView>(self()));
  shapes_.push_back(shape);
  if (!shape->hidden()) mapView_->addOverlay(shape->overlay());
}

void NXMapView::removeMapOverlay(const Ref<NXMapOverlay>& shape) {
  if (shape == nullptr || shape->overlay() == nullptr || shape->belongMapview().get() != this)
    return;
  mapView_->removeOverlay(shape->overlay());
  std::erase(shapes_, shape);
  shape->setBelongMapview(nullptr);
}

void NXMapView::setMapOverlay_isVisable(const Ref<NXMapOverlay>& shape, bool visible) {
  if (shape == nullptr || shape->overlay() == nullptr) return;
  if (visible) {
    mapView_->addOverlay(shape->overlay());
  } else {
    mapView_->removeOverlay(shape->overlay());
  }
}

Ref<MAOverlayRenderer> NXMapView::viewForOverlay(const Ref<NXMapOverlay>& shape) {
  if (shape == nullptr || shape->overlay() == nullptr || shape->belongMapview().get() != this)
    return nullptr;
  return mapView_->rendererForOverlay(shape->overlay());
}

Ref<MAOverlayRenderer> NXMapView::mapView_rendererForOverlay(Ref<MAMapView>,
                                                             Ref<MAOverlay> overlay) {
  Ref<MAOverlayRenderer> renderer;
  if (auto circle = std::dynamic_pointer_cast<MACircle>(overlay)) {
    renderer = MACircleRenderer::rendererWithCircle(circle);
  } else if (auto polygon = std::dynamic_pointer_cast<MAPolygon>(overlay)) {
    renderer = MAPolygonRenderer::rendererWithPolygon(polygon);
  } else if (auto line = std::dynamic_pointer_cast<MAPolyline>(overlay)) {
    renderer = MAPolylineRenderer::rendererWithPolyline(line);
  }
  if (renderer == nullptr) return nullptr;
  for (const auto& shape : shapes_) {
    if (shape->overlay() != overlay) continue;
    renderer->setFillColor(shape->fillColor());
    renderer->setStrokeColor(shape->strokeColor());
    renderer->setLineWidth(shape->lineWidth());
    return renderer;
  }
  // A route line.
  renderer->setStrokeColor(UIColor::colorWithRed_green_blue_alpha(0, 0, 1, 1));
  renderer->setLineWidth(4);
  return renderer;
}

void NXMapView::removeAllOverlay() {
  for (const auto& marker : std::vector(markers_)) removeMarker(marker);
  for (const auto& shape : std::vector(shapes_)) removeMapOverlay(shape);
  for (const auto& route : std::vector(routes_)) removeGISOverlay(route);
}

void NXMapView::addGISOverlay(const Ref<NXGISOverlay>& route) {
  if (route == nullptr || route->belongMapview() != nullptr) return;
  route->setBelongMapview(std::static_pointer_cast<NXMapView>(self()));
  routes_.push_back(route);
  for (const auto& marker : route->markers()) mapView_->addAnnotation(marker);
  if (route->polyline() != nullptr && !route->hidden()) mapView_->addOverlay(route->polyline());
}

void NXMapView::removeGISOverlay(const Ref<NXGISOverlay>& route) {
  if (route == nullptr || route->belongMapview().get() != this) return;
  for (const auto& marker : route->markers()) mapView_->removeAnnotation(marker);
  if (route->polyline() != nullptr) mapView_->removeOverlay(route->polyline());
  std::erase(routes_, route);
  route->setBelongMapview(nullptr);
}

std::vector<std::string> NXMapView::close() {
  std::vector<std::string> uuids;
  for (const auto& marker : markers_) uuids.push_back(marker->UUID());
  for (const auto& shape : shapes_) uuids.push_back(shape->UUID());
  for (const auto& route : routes_) uuids.push_back(route->UUID());
  removeAllOverlay();
  mapView_->removeFromSuperview();
  removeFromSuperview();
  mapView_->setDelegate(nullptr);
  jsBridge_.reset();
  return uuids;
}

void NXMapView::layoutSubviews() {
  mapView_->setFrame(bounds());
}

Ref<MAAnnotationView> NXMapView::mapView_viewForAnnotation(Ref<MAMapView> map,
                                                           Ref<MAPointAnnotation> annotation) {
  if (auto node = std::dynamic_pointer_cast<NXGISMarker>(annotation))
    return node->routeAnnotationViewOnMap(map);
  auto marker = std::dynamic_pointer_cast<NXMapMarker>(annotation);
  if (marker == nullptr) return nullptr;
  auto view = map->dequeueReusableAnnotationViewWithIdentifier(kMarkerReuseIdentifier);
  if (view == nullptr) {
    view = objc_new<MAAnnotationView>();
    view->initWithAnnotation_reuseIdentifier(marker, kMarkerReuseIdentifier);
  }
  view->setImage(MAResourceImage::imageNamed("AMap.bundle/images/redPin"));
  view->setCenterOffset({0, -view->bounds().size.height / 2});
  view->setHidden(marker->hidden());
  view->setEnabled(!marker->hidden());
  return view;
}

void NXMapView::mapView_regionDidChangeAnimated(Ref<MAMapView>, bool) {
  if (UUID_.empty()) return;
  CLLocationCoordinate2D centre = mapView_->centerCoordinate();
  Json bounds = getBoundsJS(Json::array());
  writeToListeners(
      NXMapScripts::mapChange(UUID_, zoomLevel(), centre.longitude, centre.latitude,
                              bounds["northease"]["longitude"], bounds["northease"]["latitude"],
                              bounds["southwest"]["longitude"], bounds["southwest"]["latitude"]));
}

void NXMapView::mapView_didSingleTappedAtCoordinate(Ref<MAMapView>, CLLocationCoordinate2D point) {
  writeToListeners(NXMapScripts::mapClick(point.longitude, point.latitude, UUID_));
}

void NXMapView::mapView_didAnnotationViewTapped(Ref<MAMapView>, Ref<MAAnnotationView> view) {
  auto marker = std::dynamic_pointer_cast<NXMapMarker>(view->annotation());
  auto bridge = jsBridge();
  if (marker == nullptr || bridge == nullptr) return;
  bridge->asyncWriteJavascript_inWebview(NXMapScripts::markerClick(marker->UUID()),
                                         marker->belongWebview());
}

void NXMapView::writeToListeners(const std::string& script) const {
  auto bridge = jsBridge();
  if (bridge == nullptr) return;
  for (const auto& webview : onEventWebviewIds_)
    bridge->asyncWriteJavascript_inWebview(script, webview);
}
