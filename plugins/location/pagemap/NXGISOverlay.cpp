/*
 * Holds the common part of a page map's routes: it parses the service's coordinate text, turns
 * steps into markers, and keeps markers, line and visibility together. Search routes are collected
 * in a `Nodes` value by `addSteps`, closed by `addEndMarker` and handed over through `setPath`;
 * the end marker comes last because it sits on the last coordinate collected. Show and hide then
 * act on the stored objects, and `JSObject` describes the route to the page.
 */
#include "plugins/location/pagemap/NXGISOverlay.h"

#include <charconv>
#include <cmath>

#include "host/NXObject.h"
#include "host/ZVLocalizable.h"
#include "plugins/location/pagemap/NXMapScripts.h"
#include "plugins/location/pagemap/NXMapView.h"

OBJC_IMPLEMENT(NXGISOverlay) {}

namespace {
const MVRJSOperable::Table<NXGISOverlay>& table() {
  static const auto* ops = new MVRJSOperable::Table<NXGISOverlay>{{
      {"show", &NXGISOverlay::showJS},
      {"hide", &NXGISOverlay::hideJS},
  }};
  return *ops;
}

std::optional<double> number(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  double value = 0;
  // `from_chars` needs no terminating zero and ignores the locale, so it can read a slice of the
  // text. It stops at the first character that does not fit: `39.9x` gives 39.9.
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // `from_chars` also accepts `inf` and `nan`, which are no coordinates.
  if (error != std::errc() || !std::isfinite(value)) return std::nullopt;
  return value;
}
}  // namespace

std::optional<MVRJSOperable::Json> NXGISOverlay::performJSOperation(const std::string& op,
                                                                    const Json& args) {
  return table().perform(*this, op, args);
}

MVRJSOperable::Json NXGISOverlay::showJS(const Json&) {
  setVisable(true);
  return nullptr;
}

MVRJSOperable::Json NXGISOverlay::hideJS(const Json&) {
  setVisable(false);
  return nullptr;
}

void NXGISOverlay::setVisable(bool visible) {
  hidden_ = !visible;
  auto map = belongMapview();
  // Markers get the flag even off a map, because a view made later takes its visibility from its
  // marker.
  for (const auto& marker : markers_) marker->setHidden(hidden_);
  if (map == nullptr) return;
  for (const auto& marker : markers_) {
    if (auto view = map->mapView()->viewForAnnotation(marker)) view->setHidden(hidden_);
  }
  if (polyline_ == nullptr) return;
  // Removed first in both cases, so showing a visible route does not add its line twice.
  map->mapView()->removeOverlay(polyline_);
  if (visible) map->mapView()->addOverlay(polyline_);
}

std::string NXGISOverlay::JSObject() const {
  std::vector<std::string> points;
  points.reserve(pointList_.size());
  for (const auto& point : pointList_)
    points.push_back(NXMapScripts::point(point.longitude, point.latitude));
  // Values fill the placeholders in order, and a missing end point is written as `null`. The
  // distance is capped at `LONG_MAX` because a larger unsigned value would not fit the cast.
  return NXMapScripts::format(
      " function (){        var route = new qiro.maps.Route(%@, %@, false);        route._UUID_ = "
      "'%@';        route.pointCount = %d;        route.pointList = %@;        route.distance = "
      "%d;        route.routeTip = '%@';        return route;    }()",
      {startPoint_ != nullptr ? startPoint_->JSObject() : "null",
       endPoint_ != nullptr ? endPoint_->JSObject() : "null", NXMapScripts::quoted(UUID_),
       static_cast<long>(pointList_.size()), NXObject::JSArray(points),
       static_cast<long>(std::min<std::uint64_t>(distance_, LONG_MAX)),
       NXMapScripts::quoted(routeTip_)});
}

void NXGISOverlay::setPath(std::vector<Ref<NXGISMarker>> markers,
                           std::vector<CLLocationCoordinate2D> coordinates) {
  markers_ = std::move(markers);
  // The line is built before the next statement moves the coordinates away.
  polyline_ = MAPolyline::polylineWithCoordinates(coordinates);
  pointList_ = std::move(coordinates);
}

std::vector<CLLocationCoordinate2D> NXGISOverlay::coordinatesForString(const std::string& text) {
  std::vector<CLLocationCoordinate2D> list;
  std::string_view rest = text;
  while (!rest.empty()) {
    const std::size_t end = rest.find(';');
    std::string_view pair = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    const std::size_t comma = pair.find(',');
    if (comma == std::string_view::npos) continue;
    // The text has longitude first, the struct latitude: `116.3,39.9` becomes {39.9, 116.3}.
    auto longitude = number(pair.substr(0, comma));
    auto latitude = number(pair.substr(comma + 1));
    if (longitude && latitude) list.push_back({*latitude, *longitude});
  }
  return list;
}

int NXGISOverlay::degreeWithOrientation(const std::string& orientation) {
  // -1 keeps a missing direction apart from 0, so that `addSteps` can tell a plain node from an
  // arrow.
  if (orientation.empty()) return -1;
  if (orientation == "东") return 90;
  if (orientation == "南") return 180;
  if (orientation == "西") return 270;
  return 0;
}

void NXGISOverlay::addSteps(const std::vector<AMapStep>& steps, bool mayStart, bool levelPlainNodes,
                            Nodes& nodes) {
  for (const AMapStep& step : steps) {
    auto coordinates = coordinatesForString(step.polyline);
    if (coordinates.empty()) continue;
    int degree = degreeWithOrientation(step.orientation);
    int type = NXGISMarker::direction;
    // Tested before the direction, so a first step without one is still the start and keeps degree
    // -1.
    if (mayStart && !nodes.started) {
      type = NXGISMarker::start;
      nodes.started = true;
    } else if (degree == -1) {
      type = NXGISMarker::node;
      if (levelPlainNodes) degree = 0;
    }
    nodes.markers.push_back(
        NXGISMarker::markerAt(coordinates.front(), step.instruction, type, degree));
    nodes.coordinates.insert(nodes.coordinates.end(), coordinates.begin(), coordinates.end());
  }
}

void NXGISOverlay::addEndMarker(Nodes& nodes) {
  if (nodes.coordinates.empty()) return;
  nodes.markers.push_back(NXGISMarker::markerAt(
      nodes.coordinates.back(), ZVLocalizable::userLocalizedStringForKey("terminal point"),
      NXGISMarker::end, 0));
}
