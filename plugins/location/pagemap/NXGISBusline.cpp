/*
 * Turns a transit plan from a route search into one drawable route. Segments are read in order:
 * the walk goes through the shared step code, then the first bus line adds a boarding node and its
 * points. Both write into a single `Nodes` value, whose `started` flag keeps the route to one
 * start at most.
 */
#include "plugins/location/pagemap/NXGISBusline.h"

#include "host/ZVLocalizable.h"

OBJC_IMPLEMENT(NXGISBusline) {}

namespace {
// Values are filled in by position in one pass, so a `%@` inside a stop name is copied and not
// filled in again.
std::string boardingTip(const AMapBusLine& line) {
  std::string format = ZVLocalizable::userLocalizedStringForKey(
      "Take %@: get on at %@ and get off at %@ via %ld station");
  const std::string values[] = {line.name, line.departureStop.name, line.arrivalStop.name,
                                std::to_string(line.viaBusStops.size())};
  std::string text;
  std::size_t next = 0;
  for (std::size_t at = 0; at < format.size();) {
    const bool text3 = format.compare(at, 2, "%@") == 0;
    const bool count = format.compare(at, 3, "%ld") == 0;
    if ((text3 || count) && next < std::size(values)) {
      text += values[next++];
      at += text3 ? 2 : 3;
    } else {
      text += format[at++];
    }
  }
  return text;
}
}  // namespace

Ref<NXGISBusline> NXGISBusline::routeWithMABus(const AMapTransit& plan) {
  auto route = objc_new<NXGISBusline>();
  Nodes nodes;
  for (std::size_t i = 0; i < plan.segments.size(); ++i) {
    const AMapSegment& segment = plan.segments[i];
    if (segment.walking) addSteps(segment.walking->steps, i == 0, false, nodes);
    if (segment.buslines.empty()) continue;
    const AMapBusLine& line = segment.buslines.front();
    auto coordinates = coordinatesForString(line.polyline);
    if (coordinates.empty()) continue;
    int type = NXGISMarker::bus;
    // A walk that already gave the start leaves this node as `bus`.
    if (i == 0 && !nodes.started) {
      type = NXGISMarker::start;
      nodes.started = true;
    }
    nodes.markers.push_back(NXGISMarker::markerAt(coordinates.front(), boardingTip(line), type, 0));
    nodes.coordinates.insert(nodes.coordinates.end(), coordinates.begin(), coordinates.end());
  }
  addEndMarker(nodes);
  route->setPath(std::move(nodes));
  route->setDistance(static_cast<std::uint64_t>(std::max(0L, plan.distance)));
  return route;
}
