/*
 * Builds routes from two sources. Page arguments give two points, which are checked in full before
 * the object changes; a search path goes through the shared step code instead. Both end in
 * `setPath`, so the two kinds of route are shown and hidden alike.
 */
#include "plugins/location/pagemap/NXGISRoute.h"

#include <cmath>
#include <cstdlib>

#include "host/ZVLocalizable.h"

OBJC_IMPLEMENT(NXGISRoute) {}

namespace {
// A coordinate the page gave as a number or a numeric text, finite.
std::optional<double> readable(const MVRJSOperable::Json& point, const char* key) {
  auto found = point.find(key);
  if (found == point.end()) return std::nullopt;
  // Starts as not a number, so a value of another JSON type fails the finite test below.
  double value = NAN;
  if (found->is_number()) {
    value = found->get<double>();
  } else if (found->is_string()) {
    const std::string& text = found->get_ref<const std::string&>();
    char* end = nullptr;
    value = std::strtod(text.c_str(), &end);
    // `strtod` leaves `end` at the start when it reads no number. Text after a number is ignored:
    // `116.4 east` gives 116.4.
    if (end == text.c_str()) return std::nullopt;
  }
  return std::isfinite(value) ? std::optional<double>(value) : std::nullopt;
}

std::optional<CLLocationCoordinate2D> readablePoint(const MVRJSOperable::Json& point) {
  if (!point.is_object()) return std::nullopt;
  auto longitude = readable(point, "longitude");
  auto latitude = readable(point, "latitude");
  if (!longitude || !latitude) return std::nullopt;
  return CLLocationCoordinate2D{*latitude, *longitude};
}
}  // namespace

Ref<NXGISRoute> NXGISRoute::initWithUUID_args(const std::string& uuid, const Json& args) {
  if (!args.is_array() || args.size() < 2) return nullptr;
  auto start = readablePoint(args[0]);
  auto end = readablePoint(args[1]);
  if (!start || !end) return nullptr;
  // Set only after both points have been read, so a refused call leaves the object as it was.
  setUUID(uuid);
  setPath({NXGISMarker::markerAt(*start, ZVLocalizable::userLocalizedStringForKey("starting point"),
                                 NXGISMarker::start, 0),
           NXGISMarker::markerAt(*end, ZVLocalizable::userLocalizedStringForKey("terminal point"),
                                 NXGISMarker::end, 0)},
          {*start, *end});
  return std::static_pointer_cast<NXGISRoute>(self());
}

Ref<NXGISRoute> NXGISRoute::routeWithRoute_withOrigin_withDest(const AMapPath& path,
                                                               AMapGeoPoint origin,
                                                               AMapGeoPoint destination) {
  auto route = objc_new<NXGISRoute>();
  Nodes nodes;
  // The first step with coordinates becomes the start; later plain nodes get degree 0, where a
  // transit walk keeps -1.
  addSteps(path.steps, true, true, nodes);
  addEndMarker(nodes);
  route->setPath(std::move(nodes));
  // A negative distance would wrap to a huge unsigned value.
  route->setDistance(static_cast<std::uint64_t>(std::max(0L, path.distance)));
  route->setStartPoint(
      NXMapCoordinate::pointWithLongitude_latitude(origin.longitude, origin.latitude));
  route->setEndPoint(
      NXMapCoordinate::pointWithLongitude_latitude(destination.longitude, destination.latitude));
  return route;
}
