/*
 * Shows a native map inside a page's view and ties it to the page in both directions. Page
 * operations arrive by name in performJSOperation and act on mapView_; the map's delegate calls
 * come back and are turned into scripts for the listening web views. Overlays are looked up in the
 * plugin's table, and each one belongs to at most one map, which its belongMapview records.
 * Location requests wait in jsCallbackIdDict_ until a fix or an error answers them. close() undoes
 * all these ties, and after it the map has no bridge to answer through.
 */
#include "plugins/location/pagemap/NXMapView.h"

#include <strings.h>
#include <algorithm>
#include <cctype>
#include <cmath>

#include "host/KJDeviceOSInfo.h"
#include "host/MVRCoreAppFrame.h"
#include "platform/foundation/Dispatch.h"
#include "platform/maps/MACircleRenderer.h"
#include "platform/maps/MAPolygonRenderer.h"
#include "platform/maps/MAPolylineRenderer.h"
#include "platform/maps/MAResourceImage.h"
#include "platform/uikit/UIApplication.h"
#include "plugins/location/pagemap/NXMapCoordinate.h"
#include "plugins/location/pagemap/NXMapMarkerView.h"
#include "plugins/location/pagemap/NXMapPlugin.h"
#include "plugins/location/pagemap/NXMapScripts.h"

namespace {
const char* const kMarkerReuseIdentifier = "io_zelvio_map_markerView";

// Text such as "100%", a missing key and non-finite numbers all give the fallback.
double number(const nlohmann::ordered_json& value, double fallback) {
  return value.is_number() && std::isfinite(value.get<double>()) ? value.get<double>() : fallback;
}

nlohmann::ordered_json at(const nlohmann::ordered_json& args, std::size_t index) {
  return args.is_array() && index < args.size() ? args[index] : nlohmann::ordered_json();
}

// A page's text as one query value: everything but the unreserved marks escaped, so a name
// cannot add or replace parameters of the address.
std::string queryValue(const std::string& text) {
  static const char* const kHex = "0123456789ABCDEF";
  std::string out;
  // Unsigned bytes keep isalnum defined and the shift within 0 to 15. "A&B c" becomes "A%26B%20c",
  // and a multi-byte character is escaped byte by byte.
  for (unsigned char c : text) {
    if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

// Limits the value before the cast, since an int cannot hold every double. 12.9 gives 12; NaN and
// infinity count as 0 and then move into the allowed range.
int clampZoom(double zoom) {
  return static_cast<int>(std::clamp(std::isfinite(zoom) ? std::trunc(zoom) : 0.0,
                                     double(NXMapView::kMinZoom), double(NXMapView::kMaxZoom)));
}

const MVRJSOperable::Table<NXMapView>& operations() {
  // Built on the first call and shared by all map views; it holds member pointers, and perform
  // gets the view to act on.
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
      {"getUserLocation", &NXMapView::getUserLocationJS},
      {"showZoomControls", &NXMapView::showZoomControlsJS},
      {"showUserLocation", &NXMapView::showUserLocationJS},
      {"setTraffic", &NXMapView::setTrafficJS},
  }};
  return table;
}
}  // namespace

// The map view reaches these methods by selector once setUp makes this object its delegate, so the
// names must match the delegate calls exactly.
OBJC_IMPLEMENT(NXMapView) {
  builder.method<&NXMapView::mapView_viewForAnnotation>("mapView:viewForAnnotation:")
      .method<&NXMapView::mapView_rendererForOverlay>("mapView:rendererForOverlay:")
      .method<&NXMapView::mapView_regionDidChangeAnimated>("mapView:regionDidChangeAnimated:")
      .method<&NXMapView::mapView_didSingleTappedAtCoordinate>(
          "mapView:didSingleTappedAtCoordinate:")
      .method<&NXMapView::mapView_didAnnotationViewTapped>("mapView:didAnnotationViewTapped:")
      .method<&NXMapView::mapView_didSelectAnnotationView>("mapView:didSelectAnnotationView:")
      .method<&NXMapView::mapView_didDeselectAnnotationView>("mapView:didDeselectAnnotationView:")
      .method<&NXMapView::mapView_didUpdateUserLocation_updatingLocation>(
          "mapView:didUpdateUserLocation:updatingLocation:")
      .method<&NXMapView::mapView_didFailToLocateUserWithError>(
          "mapView:didFailToLocateUserWithError:")
      .method<&NXMapView::mapViewRequireLocationAuth>("mapViewRequireLocationAuth:");
}

Ref<NXMapView> NXMapView::initViewWithArray(const Json& args) {
  // Two forms are taken: [options] with the frame inside the options, or [options, left, top,
  // width, height].
  if (!args.is_array()) return nullptr;
  nlohmann::ordered_json options = at(args, 0);
  if (options.is_object() && !options.contains("position")) options["position"] = "static";
  CGRect frame{};
  if (args.size() < 2) {
    // value() throws on anything but an object, so other options are read as an empty one.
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
      // Records the frame in the options where the page gave no such key; keys already there are
      // kept.
      if (!options.contains(keys[i])) options[keys[i]] = values[i];
    }
  }
  auto view = objc_new<NXMapView>();
  view->setUp(frame, options);
  return view;
}

void NXMapView::setUp(CGRect frame, const Json& options) {
  initWithFrame(frame);
  // Runs while mapView_ is still null, which setStyles uses to tell creation from a later change.
  initWithOptions(options);
  mapView_ = objc_new<MAMapView>();
  // The inner map starts at 0,0 because its frame is relative to this view, not to the page.
  mapView_->initWithFrame({{0, 0}, frame.size});
  mapView_->setDelegate(self());
  mapView_->setShowsCompass(false);
  mapView_->setRotateEnabled(false);
  setClipsToBounds(true);
  addSubview(mapView_);
  // The default centre is set first, so a missing or unreadable "center" still leaves the map at a
  // known place.
  mapView_->setCenterCoordinate_animated({kDefaultLatitude, kDefaultLongitude}, false);
  nlohmann::ordered_json source = options.is_object() ? options : Json::object();
  if (auto centre = NXMapCoordinate::pointWithJSON(source.value("center", Json())))
    mapView_->setCenterCoordinate_animated(centre->point2CLCoordinate(), false);
  // No zoom in the options reads as 0, which the clamp raises to kMinZoom if that is higher.
  mapView_->setZoomLevel(clampZoom(number(source.value("zoom", Json()), 0)));
  // Only the boolean true switches this on; the number 1 does not compare equal to it.
  mapView_->setShowTraffic(source.value("traffic", Json()) == true);
  // Comes after the zoom level is set, because the new control takes its first value from the map.
  if (source.value("zoomControls", Json()) == true) showZoomControl();
  if (source.contains("type")) setMapTypeJS(Json::array({source["type"]}));
  const Json position = source.value("position", Json());
  positionType_ = position.is_string() && strcasecmp(position.get_ref<const std::string&>().c_str(),
                                                     "absolute") == 0
                      ? 1
                      : 0;
}

void NXMapView::addEvtCallbackId(const std::string& webviewId) {
  // A web view listed twice would get every event twice.
  if (std::find(onEventWebviewIds_.begin(), onEventWebviewIds_.end(), webviewId) ==
      onEventWebviewIds_.end())
    onEventWebviewIds_.push_back(webviewId);
}

int NXMapView::zoomLevel() const {
  // The map's level may be fractional; pages and the zoom control get the whole part, so 12.7
  // reads as 12.
  return static_cast<int>(mapView_->zoomLevel());
}

std::optional<nlohmann::ordered_json> NXMapView::performJSOperation(const std::string& op,
                                                                    const Json& args) {
  return operations().perform(*this, op, args);
}

nlohmann::ordered_json NXMapView::setZoomJS(const Json& args) {
  if (!at(args, 0).is_number()) return nullptr;
  mapView_->setZoomLevel(clampZoom(at(args, 0).get<double>()));
  // Keeps the zoom control in step with a zoom the page asked for.
  zoomChanged();
  return nullptr;
}

void NXMapView::zoomChanged() {
  if (zoomControlView_ != nullptr) zoomControlView_->setValue(zoomLevel());
}

nlohmann::ordered_json NXMapView::setCenterJS(const Json& args) {
  if (auto centre = NXMapCoordinate::pointWithJSON(at(args, 0)))
    mapView_->setCenterCoordinate_animated(centre->point2CLCoordinate(), true);
  return nullptr;
}

nlohmann::ordered_json NXMapView::centerAndZoomJS(const Json& args) {
  // Both arguments are tested before either is used, so a bad one leaves the map as it was instead
  // of half changed. setCenterJS reads only the first argument, so args can be passed on whole.
  if (NXMapCoordinate::pointWithJSON(at(args, 0)) == nullptr || !at(args, 1).is_number())
    return nullptr;
  setZoomJS(Json::array({at(args, 1)}));
  return setCenterJS(args);
}

nlohmann::ordered_json NXMapView::getCurrentCenterJS(const Json& args) {
  auto bridge = jsBridge();
  if (bridge == nullptr || !at(args, 0).is_string()) return nullptr;
  CLLocationCoordinate2D centre = mapView_->centerCoordinate();
  // The answer goes by script to the callback id in the first argument; the returned null carries
  // nothing.
  bridge->asyncWriteJavascript(
      NXMapScripts::currentCentre(centre.longitude, centre.latitude, at(args, 0)));
  return nullptr;
}

nlohmann::ordered_json NXMapView::showJS(const Json& args) {
  setHidden(false);
  // A first number means the page also passed a frame, in the order resizeJS expects.
  if (at(args, 0).is_number()) resizeJS(args);
  return nullptr;
}

nlohmann::ordered_json NXMapView::hideJS(const Json&) {
  setHidden(true);
  return nullptr;
}

nlohmann::ordered_json NXMapView::resizeJS(const Json& args) {
  // Each side that is missing or not a number keeps its present value: [null, null, 200] changes
  // only the width.
  CGRect now = frame();
  setFrame({{number(at(args, 0), now.origin.x), number(at(args, 1), now.origin.y)},
            {number(at(args, 2), now.size.width), number(at(args, 3), now.size.height)}});
  // layoutSubviews then fits the inner map and the zoom control to the new size.
  setNeedsLayout();
  return nullptr;
}

nlohmann::ordered_json NXMapView::setMapTypeJS(const Json& args) {
  // Any other name gives -1 and leaves the type unchanged.
  int type = at(args, 0) == "MAPTYPE_NORMAL" ? 0 : at(args, 0) == "MAPTYPE_SATELLITE" ? 1 : -1;
  if (type >= 0 && type != mapView_->mapType()) mapView_->setMapType(type);
  return nullptr;
}

nlohmann::ordered_json NXMapView::addOverlayJS(const Json& args) {
  auto bridge = jsBridge();
  if (bridge == nullptr || !at(args, 0).is_string()) return nullptr;
  // An unknown id gives null, all three casts then fail and nothing happens. The casts choose the
  // list the object goes into.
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
  mapView_->setZoomLevel(kResetZoom);
  zoomChanged();
  mapView_->setCenterCoordinate_animated({kDefaultLatitude, kDefaultLongitude}, false);
  return nullptr;
}

nlohmann::ordered_json NXMapView::getBoundsJS(const Json&) {
  CGSize size = bounds().size;
  // y grows downward, so the top right corner is north-east and the bottom left south-west. This
  // holds because setUp turns rotation off.
  CLLocationCoordinate2D northEast =
      mapView_->convertPoint_toCoordinateFromView({size.width, 0}, nullptr);
  CLLocationCoordinate2D southWest =
      mapView_->convertPoint_toCoordinateFromView({0, size.height}, nullptr);
  return {{"northease", {{"longitude", northEast.longitude}, {"latitude", northEast.latitude}}},
          {"southwest", {{"longitude", southWest.longitude}, {"latitude", southWest.latitude}}}};
}

void NXMapView::addMarker(const Ref<NXMapMarker>& marker) {
  // A marker already on a map, this one or another, is ignored; it must be removed there first.
  if (marker == nullptr || marker->belongMapview() != nullptr) return;
  marker->setBelongMapview(std::static_pointer_cast<NXMapView>(self()));
  markers_.push_back(marker);
  mapView_->addAnnotation(marker);
}

void NXMapView::removeMarker(const Ref<NXMapMarker>& marker) {
  // Only the owning map may remove a marker. The plugin's table still holds it, so it can be added
  // again later.
  if (marker == nullptr || marker->belongMapview().get() != this) return;
  marker->setBelongMapview(nullptr);
  std::erase(markers_, marker);
  mapView_->removeAnnotation(marker);
}

void NXMapView::addMapOverlay(const Ref<NXMapOverlay>& shape) {
  if (shape == nullptr || shape->overlay() == nullptr || shape->belongMapview() != nullptr) return;
  shape->setBelongMapview(std::static_pointer_cast<NXMapView>(self()));
  // The shape is listed before the overlay is added, because mapView_rendererForOverlay looks in
  // shapes_ for its colours and would otherwise draw it as a route line.
  shapes_.push_back(shape);
  // A hidden shape belongs to the map all the same; setMapOverlay_isVisable can put it on screen
  // later.
  if (!shape->hidden()) mapView_->addOverlay(shape->overlay());
}

void NXMapView::removeMapOverlay(const Ref<NXMapOverlay>& shape) {
  if (shape == nullptr || shape->overlay() == nullptr || shape->belongMapview().get() != this)
    return;
  mapView_->removeOverlay(shape->overlay());
  std::erase(shapes_, shape);
  shape->setBelongMapview(nullptr);
}

// Changes only what is drawn: the shape stays in shapes_ and keeps its map. Ownership is not
// tested here.
void NXMapView::setMapOverlay_isVisable(const Ref<NXMapOverlay>& shape, bool visible) {
  if (shape == nullptr || shape->overlay() == nullptr) return;
  if (visible) {
    mapView_->addOverlay(shape->overlay());
  } else {
    mapView_->removeOverlay(shape->overlay());
  }
}

// Gives null unless the shape is on this map, so a caller must be ready for no renderer.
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
    // Overlays are matched by identity, not by their points, so two shapes with the same path keep
    // their own colours.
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
  // Each removal erases from the live list, so the loops walk copies. The copies also keep the
  // objects alive meanwhile.
  for (const auto& marker : std::vector(markers_)) removeMarker(marker);
  for (const auto& shape : std::vector(shapes_)) removeMapOverlay(shape);
  for (const auto& route : std::vector(routes_)) removeGISOverlay(route);
}

void NXMapView::addGISOverlay(const Ref<NXGISOverlay>& route) {
  if (route == nullptr || route->belongMapview() != nullptr) return;
  route->setBelongMapview(std::static_pointer_cast<NXMapView>(self()));
  routes_.push_back(route);
  // The route's markers are added even when it is hidden; hidden() decides only about the line.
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
  // The ids are gathered before removeAllOverlay empties the lists. The plugin uses them to drop
  // the objects from its table when a frame closes.
  for (const auto& marker : markers_) uuids.push_back(marker->UUID());
  for (const auto& shape : shapes_) uuids.push_back(shape->UUID());
  for (const auto& route : routes_) uuids.push_back(route->UUID());
  removeAllOverlay();
  mapView_->removeFromSuperview();
  removeFromSuperview();
  mapView_->setDelegate(nullptr);
  mapView_->setShowsUserLocation(false);
  // Without a bridge, writeToListeners and answerWaiters return early, so a late delegate call
  // writes nothing. mapView_ itself is kept.
  jsBridge_.reset();
  return uuids;
}

void NXMapView::layoutSubviews() {
  mapView_->setFrame(bounds());
  placeZoomControl();
}

Ref<MAAnnotationView> NXMapView::mapView_viewForAnnotation(Ref<MAMapView> map,
                                                           Ref<MAPointAnnotation> annotation) {
  // Route nodes build their own views; only page markers use the shared reuse pool below.
  if (auto node = std::dynamic_pointer_cast<NXGISMarker>(annotation))
    return node->routeAnnotationViewOnMap(map);
  auto marker = std::dynamic_pointer_cast<NXMapMarker>(annotation);
  if (marker == nullptr) return nullptr;
  auto view = std::dynamic_pointer_cast<NXMapMarkerView>(
      map->dequeueReusableAnnotationViewWithIdentifier(kMarkerReuseIdentifier));
  if (view == nullptr) {
    view = objc_new<NXMapMarkerView>();
    view->initWithAnnotation_reuseIdentifier(marker, kMarkerReuseIdentifier);
  }
  // A reused view may still carry another marker's state, so everything that depends on the marker
  // is set again, new view or not.
  view->setAnnotation(marker);
  view->setCanShowCallout(false);
  view->setDragState(0);
  applyMarkerState(view, marker);
  view->reload();
  view->layoutIfNeeded();
  if (marker->selected()) {
    WeakRef<MAMapView> weakMap = map;
    WeakRef<NXMapMarker> weakMarker = marker;
    // Selection waits for the main queue because the map does not have this view until the method
    // returns. The weak references keep neither map nor marker alive, and selected() is read again
    // since it may have changed by then.
    dispatch_async(dispatch_get_main_queue(), [weakMap, weakMarker] {
      auto map = weakMap.lock();
      auto marker = weakMarker.lock();
      if (map != nullptr && marker != nullptr && marker->selected())
        map->selectAnnotation_animated(marker, false);
    });
  }
  return view;
}

void NXMapView::applyMarkerState(const Ref<NXMapMarkerView>& view, const Ref<NXMapMarker>& marker) {
  view->setDraggable(marker->canDraggable());
  view->setHidden(marker->hidden());
  // A hidden marker is disabled as well, so the two flags stay opposite.
  view->setEnabled(!marker->hidden());
}

void NXMapView::markerViewReload(const Ref<NXMapMarker>& marker, bool label, bool icon,
                                 bool bubble) {
  auto view = std::dynamic_pointer_cast<NXMapMarkerView>(mapView_->viewForAnnotation(marker));
  // The map may have no view for the marker at the moment. Nothing is lost:
  // mapView_viewForAnnotation loads the marker's full state when it makes one.
  if (view == nullptr) return;
  applyMarkerState(view, marker);
  // A bubble change takes the label and icon flags along, so one call covers all three parts.
  if (bubble) {
    view->reloadBubbleLabel_loadIcon(label, icon);
  } else if (label || icon) {
    view->reloadLabel_loadIcon(label, icon);
  }
  view->layoutIfNeeded();
}

void NXMapView::mapView_didSelectAnnotationView(Ref<MAMapView>, Ref<MAAnnotationView> view) {
  // Stored on the marker so that a view made later for it can be selected again.
  if (auto marker = std::dynamic_pointer_cast<NXMapMarker>(view->annotation()))
    marker->setSelected(true);
}

void NXMapView::mapView_didDeselectAnnotationView(Ref<MAMapView>, Ref<MAAnnotationView> view) {
  if (auto marker = std::dynamic_pointer_cast<NXMapMarker>(view->annotation()))
    marker->setSelected(false);
}

void NXMapView::mapView_regionDidChangeAnimated(Ref<MAMapView>, bool) {
  // Runs before the id test, so a zoom by gesture updates the control even on a map without an id.
  zoomChanged();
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
  if (auto markerView = std::dynamic_pointer_cast<NXMapMarkerView>(view))
    markerView->doClickForEvt();
}

void NXMapView::writeToListeners(const std::string& script) const {
  auto bridge = jsBridge();
  if (bridge == nullptr) return;
  // The plugin looks each id up among the open frames, so a listener that has closed is passed
  // over.
  for (const auto& webview : onEventWebviewIds_)
    bridge->asyncWriteJavascript_inWebview(script, webview);
}

nlohmann::ordered_json NXMapView::showZoomControlsJS(const Json& args) {
  const Json value = at(args, 0);
  // Other kinds of value, null included, change nothing. Numbers count as true unless they are 0.
  if (!value.is_number() && !value.is_boolean()) return nullptr;
  if (value.is_boolean() ? value.get<bool>() : value.get<double>() != 0) {
    showZoomControl();
  } else {
    hideZoomControl();
  }
  return nullptr;
}

void NXMapView::showZoomControl() {
  // Made on first use and then only hidden or shown, so the handler is attached once.
  if (zoomControlView_ == nullptr) {
    zoomControlView_ = objc_new<NXMapZoomControlView>();
    zoomControlView_->initWithFrame({});
    zoomControlView_->setAlpha(0.5);
    zoomControlView_->setMinimumValue(kMinZoom);
    zoomControlView_->setMaximumValue(kMaxZoom);
    zoomControlView_->setStepValue(1);
    // Set after the limits, since a stepper forces its value into the range it has at that moment.
    zoomControlView_->setValue(zoomLevel());
    // The control belongs to this view and holds the handler; a strong reference in it would form
    // a cycle and keep the map alive for good.
    WeakRef<NXMapView> weak = std::static_pointer_cast<NXMapView>(self());
    zoomControlView_->addHandler_forControlEvents(
        [weak](const Ref<UIControl>& control, UIControlEvents) {
          auto map = weak.lock();
          auto stepper = std::dynamic_pointer_cast<UIStepper>(control);
          if (map != nullptr && stepper != nullptr)
            map->mapView()->setZoomLevel(clampZoom(stepper->value()));
        },
        UIControlEventValueChanged);
    addSubview(zoomControlView_);
  }
  zoomControlView_->setHidden(false);
  placeZoomControl();
}

void NXMapView::hideZoomControl() {
  if (zoomControlView_ != nullptr) zoomControlView_->setHidden(true);
}

// The bottom-right corner, kZoomControlMargin from both edges.
void NXMapView::placeZoomControl() {
  if (zoomControlView_ == nullptr) return;
  CGSize size = bounds().size, control = zoomControlView_->bounds().size;
  // setCenter wants the middle, so half the control is taken off as well. In a view 320 wide, a
  // control 94 wide is centred at 273 less the margin.
  zoomControlView_->setCenter({size.width - control.width / 2 - kZoomControlMargin,
                               size.height - control.height / 2 - kZoomControlMargin});
}

nlohmann::ordered_json NXMapView::showUserLocationJS(const Json& args) {
  // Takes booleans only, unlike setTraffic, which accepts numbers too.
  if (at(args, 0).is_boolean()) mapView_->setShowsUserLocation(at(args, 0).get<bool>());
  return nullptr;
}

nlohmann::ordered_json NXMapView::setTrafficJS(const Json& args) {
  const Json value = at(args, 0);
  if (value.is_number() || value.is_boolean())
    mapView_->setShowTraffic(value.is_boolean() ? value.get<bool>() : value.get<double>() != 0);
  return nullptr;
}

// A page may name only a web view that hears this map anyway: its creator or one that
// registered for its events. Any other answers in the bridge's own frame.
bool NXMapView::mayReceive(const std::string& webview) const {
  return webview == webviewId_ || std::find(onEventWebviewIds_.begin(), onEventWebviewIds_.end(),
                                            webview) != onEventWebviewIds_.end();
}

nlohmann::ordered_json NXMapView::getUserLocationJS(const Json& args) {
  auto bridge = jsBridge();
  if (bridge == nullptr || !at(args, 0).is_string()) return nullptr;
  const std::string callbackId = at(args, 0);
  if (!mapView_->showsUserLocation()) mapView_->setShowsUserLocation(true);
  // A known place is answered at once and the request is not stored.
  if (userLocation_ != nullptr) {
    bridge->asyncWriteJavascript(NXMapScripts::userLocation(userLocation_->longitude(),
                                                            userLocation_->latitude(), callbackId));
    return nullptr;
  }
  const Json webview = at(args, 1);
  // The callback id is the key, so asking again with the same id before an answer replaces the
  // first request. An empty web view means the bridge's own frame, which is also the choice when
  // the named one may not receive it.
  jsCallbackIdDict_[callbackId] =
      webview.is_string() && mayReceive(webview) ? webview.get<std::string>() : "";
  return nullptr;
}

// Every fix is kept, waiters or not, so a later request never gets a stale place.
void NXMapView::mapView_didUpdateUserLocation_updatingLocation(Ref<MAMapView>,
                                                               Ref<CLLocation> location, bool) {
  if (location == nullptr) return;
  userLocation_ = location;
  answerWaiters([&](const std::string& callbackId) {
    return NXMapScripts::userLocation(location->longitude(), location->latitude(), callbackId);
  });
}

void NXMapView::mapView_didFailToLocateUserWithError(Ref<MAMapView>, Ref<NSError>) {
  // An earlier fix in userLocation_ is kept, so later requests can still be answered from it.
  answerWaiters(NXMapScripts::userLocationFailed);
}

// Each waiting request once, in its web view or the bridge's frame; then none waits.
void NXMapView::answerWaiters(const std::function<std::string(const std::string&)>& script) {
  // The list is emptied before anything is sent, so a request that arrives meanwhile goes into a
  // fresh one. With no bridge the waiting requests are dropped.
  auto waiting = std::exchange(jsCallbackIdDict_, {});
  auto bridge = jsBridge();
  if (bridge == nullptr) return;
  for (const auto& [callbackId, webview] : waiting) {
    if (webview.empty()) {
      bridge->asyncWriteJavascript(script(callbackId));
    } else {
      bridge->asyncWriteJavascript_inWebview(script(callbackId), webview);
    }
  }
}

void NXMapView::mapViewRequireLocationAuth(Ref<CLLocationManager> manager) {
  if (manager != nullptr) manager->requestAlwaysAuthorization();
}

void NXMapView::setStyles(const Json& given) {
  // The host's base applies the creation options before the map exists.
  if (mapView_ == nullptr) return MVRNView::setStyles(given);
  const Json styles = given.is_object() ? given : Json::object();
  // Wraps one style as an argument list, so the page operations and their checks serve here too.
  auto value = [&](const char* key) { return Json::array({styles.value(key, Json())}); };
  if (styles.contains("center")) setCenterJS(value("center"));
  if (styles.contains("zoom")) setZoomJS(value("zoom"));
  if (styles.contains("type")) setMapTypeJS(value("type"));
  if (styles.contains("traffic")) setTrafficJS(value("traffic"));
  if (styles.contains("zoomControls")) showZoomControlsJS(value("zoomControls"));
  setFrameStyles(styles);
}

void NXMapView::setFrameStyles(const Json& styles) {
  const char* keys[] = {"left", "top", "width", "height"};
  if (std::none_of(std::begin(keys), std::end(keys),
                   [&](const char* key) { return styles.contains(key); }) &&
      !styles.contains("position"))
    return;
  Json options = this->options().is_object() ? this->options() : Json::object();
  // Read before the local variable named frame below hides the method.
  CGRect now = frame();
  double values[] = {now.origin.x, now.origin.y, now.size.width, now.size.height};
  for (int i = 0; i < 4; ++i) {
    if (!styles.contains(keys[i])) continue;
    // A bad value keeps the present one. With the frame 0, 0, 300, 200, the style {"top": 50}
    // gives 0, 50, 300, 200, and only "top" is written to the options.
    values[i] = number(styles[keys[i]], values[i]);
    options[keys[i]] = values[i];
  }
  auto bridge = jsBridge();
  auto frame = bridge != nullptr ? bridge->JSFrameContext() : nullptr;
  if (styles.contains("position") && styles["position"] != options.value("position", Json())) {
    options["position"] = styles["position"];
    const Json& position = styles["position"];
    positionType_ =
        position.is_string() &&
                strcasecmp(position.get_ref<const std::string&>().c_str(), "absolute") == 0
            ? 1
            : 0;
    // A new position takes the view out of the frame and appends it again under the same id. The
    // options are stored first, so they are current when it is appended, and the direct setFrame
    // below is skipped.
    setOptions(options);
    if (frame != nullptr) {
      frame->removedNView(std::static_pointer_cast<UIView>(self()));
      frame->appendNView_forKey(std::static_pointer_cast<UIView>(self()), viewUUID());
    }
    return;
  }
  setOptions(options);
  setFrame({{values[0], values[1]}, {values[2], values[3]}});
}

void NXMapView::openSysMap(const Json& args) {
  // The arguments are destination, name, start. Without both points nothing is opened.
  auto destination = NXMapCoordinate::pointWithJSON(at(args, 0));
  auto start = NXMapCoordinate::pointWithJSON(at(args, 2));
  if (destination == nullptr || start == nullptr) return;
  const double dLat = destination->latitude(), dLon = destination->longitude();
  const double sLat = start->latitude(), sLon = start->longitude();
  // Latitude comes first here, unlike in the page scripts. fixed always writes a decimal point, so
  // the comma can only separate the pair, as in "39.900000,116.400000".
  const std::string saddr = NXMapScripts::fixed(sLat) + "," + NXMapScripts::fixed(sLon);
  const std::string daddr = NXMapScripts::fixed(dLat) + "," + NXMapScripts::fixed(dLon);
  long generation = KJDeviceOSInfo::systemVersion();
  std::string url;
  if (generation >= 3) {
    url = std::string("https://") + kSystemMapsHost + "/?saddr=" + saddr + "&daddr=" + daddr;
  } else if (generation >= 1) {
    // The maps application itself: start, destination (named when given), driving, traffic.
    url = std::string("https://") + kSystemMapsHost + "/?saddr=" + saddr + "&daddr=" + daddr +
          "&dirflg=d";
    // Only this branch passes the name on. It is page text, so it is escaped: "A&B" becomes
    // "&q=A%26B".
    if (at(args, 1).is_string() && !at(args, 1).get_ref<const std::string&>().empty())
      url += "&q=" + queryValue(at(args, 1).get<std::string>());
  } else {
    url = std::string("https://") + kWebMapsHost + "/maps?daddr=" + daddr + "&saddr=" + saddr;
  }
  UIApplication::sharedApplication()->openURL(url);
}
