/*
 * Plans driving, walking and bus routes over a world map's nodes and roads. The constructor turns
 * the roads into adjacency lists; path() then snaps both ends to nodes, runs an A* search and lets
 * describe() turn the nodes into steps. transits() rides one bus line at a time and uses walk()
 * for the ways to and from the stops. One Filter, made from mode and strategy, has to serve
 * snapping, search and description alike, or they would disagree on which roads exist.
 */
#include "platform/maps/AMapRoutePlanner.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <queue>
#include <string>

#include "platform/location/CLGeodesy.h"

namespace {
constexpr double kBusSpeed = 20;  // km/h
constexpr double kWalkSpeed = 5;
constexpr long kStopSeconds = 30;
constexpr double kBusFare = 2;

double metres(AMapGeoPoint a, AMapGeoPoint b) {
  return CLGeodesy::distance(a.latitude, a.longitude, b.latitude, b.longitude);
}

// Speed is in km/h, and dividing by 3.6 gives metres a second: 1000 m at 5 km/h is 720 s.
long seconds(double length, double speed) {
  return std::lround(length / (speed / 3.6));
}

// std::to_chars ignores the locale, so the decimal mark is always a point. A coordinate needs at
// most 11 characters, as in "-180.000000".
void appendFixed(std::string& out, double value) {
  char buffer[32];
  auto end = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 6).ptr;
  out.append(buffer, end);
}

// Longitude comes before latitude, with points separated by semicolons:
// "116.404000,39.915000;116.406400,39.915000".
std::string polyline(const std::vector<AMapGeoPoint>& points) {
  std::string text;
  for (const AMapGeoPoint& point : points) {
    if (!text.empty()) text += ';';
    appendFixed(text, point.longitude);
    text += ',';
    appendFixed(text, point.latitude);
  }
  return text;
}

// The four main directions, as the service names them.
std::string orientation(AMapGeoPoint a, AMapGeoPoint b) {
  const double north = b.latitude - a.latitude;
  // Scales longitude by the cosine of the latitude so both differences are comparable; at 60° a
  // degree east is half as long as a degree north.
  const double east = (b.longitude - a.longitude) * std::cos(a.latitude * M_PI / 180);
  // Ties go to east or west, and two equal points give east.
  if (std::fabs(east) >= std::fabs(north)) return east >= 0 ? "东" : "西";
  return north >= 0 ? "北" : "南";
}

std::string directionName(const std::string& orientation) {
  if (orientation == "东") return "east";
  if (orientation == "西") return "west";
  return orientation == "北" ? "north" : "south";
}

AMapGeoPoint point(const CLWorldMap::Node& node) {
  return {node.latitude, node.longitude};
}

AMapGeoPoint point(const CLWorldMap::BusStop& stop) {
  return {stop.latitude, stop.longitude};
}

AMapStep straightStep(AMapGeoPoint from, AMapGeoPoint to, const char* verb, double speed) {
  AMapStep step;
  step.orientation = orientation(from, to);
  step.polyline = polyline({from, to});
  const double length = metres(from, to);
  step.distance = std::lround(length);
  step.duration = seconds(length, speed);
  step.instruction = std::string(verb) + " " + directionName(step.orientation) + " for " +
                     std::to_string(step.distance) + " m";
  return step;
}

// The first of equally near stops wins. The line must have a stop, which transits() ensures by
// skipping lines with fewer than two.
std::size_t nearestStop(const CLWorldMap::BusLine& line, AMapGeoPoint to) {
  std::size_t best = 0;
  for (std::size_t i = 1; i < line.stops.size(); ++i)
    if (metres(point(line.stops[i]), to) < metres(point(line.stops[best]), to)) best = i;
  return best;
}
}  // namespace

AMapRoutePlanner::AMapRoutePlanner(CLWorldMap& map)
    : nodes_(map.nodes()), roads_(map.roads()), lines_(map.busLines()) {
  std::unordered_map<std::int64_t, std::size_t> index;
  // Edges refer to nodes by position, not by id. If an id occurs twice, roads attach to the later
  // node.
  for (std::size_t i = 0; i < nodes_.size(); ++i) index[nodes_[i].id] = i;
  edges_.resize(nodes_.size());
  for (std::size_t r = 0; r < roads_.size(); ++r) {
    auto a = index.find(roads_[r].from);
    auto b = index.find(roads_[r].to);
    // Roads with an unknown end, or with both ends at one node, are left out of the graph.
    if (a == index.end() || b == index.end() || a->second == b->second) continue;
    const double length = metres(point(nodes_[a->second]), point(nodes_[b->second]));
    // Each road is entered in both directions, so travel is possible either way.
    edges_[a->second].push_back({b->second, r, length});
    edges_[b->second].push_back({a->second, r, length});
    // The highest speed in the graph keeps the search's time estimate from exceeding the real
    // time.
    fastest_ = std::max(fastest_, roads_[r].speed);
  }
}

// A filter holds the flags a road must have, the flags it must not have, and whether to minimise
// time instead of length. Strategy 1 avoids tolls, 2 takes the shortest way, 6 avoids expressways,
// and others take the fastest. Walking ignores the strategy and minimises length.
AMapRoutePlanner::Filter AMapRoutePlanner::filterFor(Mode mode, long strategy) {
  if (mode == Mode::walking) return {CLWorldMap::kWalkable, 0, false};
  switch (strategy) {
    case 1:
      return {CLWorldMap::kDrivable, CLWorldMap::kToll, true};
    case 2:
      return {CLWorldMap::kDrivable, 0, false};
    case 6:
      return {CLWorldMap::kDrivable, CLWorldMap::kExpressway, true};
    default:
      return {CLWorldMap::kDrivable, 0, true};
  }
}

double AMapRoutePlanner::cost(const Edge& edge, const Filter& filter) const {
  // By time the unit is metres per km/h, not seconds. That is enough for comparing, as long as the
  // estimate in search() uses the same unit.
  return filter.byTime ? edge.length / roads_[edge.road].speed : edge.length;
}

bool usable(const CLWorldMap::Road& road, int require, int exclude) {
  return (road.flags & require) == require && (road.flags & exclude) == 0;
}

std::optional<std::size_t> AMapRoutePlanner::snap(AMapGeoPoint at, const Filter& filter) const {
  std::optional<std::size_t> best;
  double bestDistance = kSnapRadius;
  for (std::size_t i = 0; i < nodes_.size(); ++i) {
    // A node without a usable road is passed over even when it is the nearest, since no route
    // could leave it.
    const bool reachable = std::any_of(edges_[i].begin(), edges_[i].end(), [&](const Edge& e) {
      return usable(roads_[e.road], filter.require, filter.exclude);
    });
    const double distance = metres(at, point(nodes_[i]));
    // The radius itself still counts, and of equally near nodes the later one wins.
    if (reachable && distance <= bestDistance) {
      best = i;
      bestDistance = distance;
    }
  }
  return best;
}

// A* search: nodes are taken in order of cost so far plus an estimate of the rest. Equal start and
// goal give a list of one node.
std::optional<std::vector<std::size_t>> AMapRoutePlanner::search(std::size_t start,
                                                                 std::size_t goal,
                                                                 const Filter& filter) const {
  const double infinity = std::numeric_limits<double>::infinity();
  // The direct distance, or that distance at the highest speed, must not overestimate the rest;
  // otherwise stopping at the goal's first removal could return a worse route.
  auto estimate = [&](std::size_t i) {
    const double length = metres(point(nodes_[i]), point(nodes_[goal]));
    return filter.byTime ? length / fastest_ : length;
  };
  std::vector<double> best(nodes_.size(), infinity);
  std::vector<std::size_t> previous(nodes_.size(), nodes_.size());
  using Entry = std::pair<double, std::size_t>;
  // std::greater puts the lowest score on top; the default order would give the highest.
  std::priority_queue<Entry, std::vector<Entry>, std::greater<>> open;
  best[start] = 0;
  open.push({estimate(start), start});
  while (!open.empty()) {
    const auto [score, at] = open.top();
    open.pop();
    if (at == goal) break;
    // A cheaper way to a node is pushed as a new entry and the old one stays queued, so outdated
    // entries are dropped here. The small tolerance absorbs the rounding from adding and
    // subtracting the estimate.
    if (score - estimate(at) > best[at] + 1e-9) continue;
    for (const Edge& edge : edges_[at]) {
      if (!usable(roads_[edge.road], filter.require, filter.exclude)) continue;
      const double next = best[at] + cost(edge, filter);
      if (next >= best[edge.to]) continue;
      best[edge.to] = next;
      previous[edge.to] = at;
      open.push({next + estimate(edge.to), edge.to});
    }
  }
  if (best[goal] == infinity) return std::nullopt;
  // Follows the predecessors back from the goal, then reverses them into travel order.
  std::vector<std::size_t> nodes{goal};
  while (nodes.back() != start) nodes.push_back(previous[nodes.back()]);
  std::reverse(nodes.begin(), nodes.end());
  return nodes;
}

// Two nodes may be joined by several roads, so this picks the cheapest usable one, the same choice
// the search made. For neighbours on a found route under the same filter it is never null, which
// describe() relies on.
const AMapRoutePlanner::Edge* AMapRoutePlanner::edgeBetween(std::size_t a, std::size_t b,
                                                            const Filter& filter) const {
  const Edge* best = nullptr;
  for (const Edge& edge : edges_[a]) {
    if (edge.to != b || !usable(roads_[edge.road], filter.require, filter.exclude)) continue;
    if (best == nullptr || cost(edge, filter) < cost(*best, filter)) best = &edge;
  }
  return best;
}

std::optional<AMapPath> AMapRoutePlanner::path(AMapGeoPoint from, AMapGeoPoint to, Mode mode,
                                               long strategy, long& error) const {
  const Filter filter = filterFor(mode, strategy);
  auto start = snap(from, filter);
  auto goal = snap(to, filter);
  // Either end without a usable node in range gives kNoRoadNearby; two good ends without a
  // connection give kNoRoute. `error` is left alone on success.
  if (!start || !goal) {
    error = kNoRoadNearby;
    return std::nullopt;
  }
  auto nodes = search(*start, *goal, filter);
  if (!nodes) {
    error = kNoRoute;
    return std::nullopt;
  }
  AMapPath found = describe(from, to, *nodes, filter, mode);
  found.strategy = mode == Mode::walking ? "" : std::to_string(strategy);
  return found;
}

// Steps follow roads: a run of edges under one name is one step. The straight legs from the
// point to its node and from the last node to the end join the first and last steps.
AMapPath AMapRoutePlanner::describe(AMapGeoPoint from, AMapGeoPoint to,
                                    const std::vector<std::size_t>& nodes, const Filter& filter,
                                    Mode mode) const {
  const bool walking = mode == Mode::walking;
  const double walkSpeed = kWalkSpeed;
  AMapPath found;
  std::vector<AMapGeoPoint> points{from};
  double length = metres(from, point(nodes_[nodes.front()]));
  // The straight legs off the road count at 30 km/h when driving: 100 m takes 12 s, against 72 s
  // on foot.
  double duration = length / (walking ? walkSpeed : 30) * 3.6;
  std::string road;
  bool toll = false;
  auto close = [&](bool last) {
    if (last) {
      const double leg = metres(points.back(), to);
      length += leg;
      duration += leg / (walking ? walkSpeed : 30) * 3.6;
      points.push_back(to);
    }
    if (points.size() < 2) return;
    AMapStep step;
    step.road = road;
    step.orientation = orientation(points.front(), points[1]);
    step.polyline = polyline(points);
    step.distance = std::lround(length);
    step.duration = std::lround(duration);
    if (toll) step.tollDistance = step.distance;
    step.instruction = std::string(walking ? "Walk " : "Drive ") + directionName(step.orientation) +
                       (road.empty() ? "" : " along " + road) + " for " +
                       std::to_string(step.distance) + " m";
    // Totals add the rounded step values, so a path's figures equal the sum of its steps.
    found.distance += step.distance;
    found.duration += step.duration;
    found.tollDistance += step.tollDistance;
    found.steps.push_back(std::move(step));
    // The next step starts at the point where this one ended, so the polylines join without a gap.
    points = {points.back()};
    length = duration = 0;
  };
  points.push_back(point(nodes_[nodes.front()]));
  for (std::size_t i = 1; i < nodes.size(); ++i) {
    const Edge* edge = edgeBetween(nodes[i - 1], nodes[i], filter);
    const CLWorldMap::Road& next = roads_[edge->road];
    // No step is closed before the first edge, which lets the leg from the starting point become
    // part of the first named step.
    if (i > 1 && next.name != road) close(false);
    road = next.name;
    toll = (next.flags & CLWorldMap::kToll) != 0;
    points.push_back(point(nodes_[nodes[i]]));
    length += edge->length;
    duration += edge->length / (walking ? walkSpeed : next.speed) * 3.6;
  }
  // Adds the final leg. With a single node this is the only step, running from start to node to
  // end without a road name.
  close(true);
  // Rounded to a tenth: 1250 m gives 6.25, rounded to 6, so 0.6.
  found.tolls = std::round(found.tollDistance / 1000.0 * 5) / 10;  // 0.5 a kilometre
  return found;
}

AMapWalking AMapRoutePlanner::walk(AMapGeoPoint from, AMapGeoPoint to) const {
  AMapWalking walking{from, to, 0, 0, {}};
  long error = 0;
  auto found = path(from, to, Mode::walking, 0, error);
  // A road route much longer than the direct way is dropped for a straight walk. For points 100 m
  // apart the limit is 350 m. A failed search also ends in the straight walk, so there is always a
  // step.
  if (found && found->distance <= std::lround(metres(from, to) * 3) + 50) {
    walking.steps = std::move(found->steps);
  } else {
    walking.steps = {straightStep(from, to, "Walk", kWalkSpeed)};
  }
  for (const AMapStep& step : walking.steps) {
    walking.distance += step.distance;
    walking.duration += step.duration;
  }
  return walking;
}

// Offers at most one plan for each line, without changes between lines; `error` is set only when
// no plan is found.
std::vector<AMapTransit> AMapRoutePlanner::transits(AMapGeoPoint from, AMapGeoPoint to,
                                                    long strategy, long& error) const {
  std::vector<AMapTransit> plans;
  for (const CLWorldMap::BusLine& line : lines_) {
    if (line.stops.size() < 2) continue;
    const std::size_t board = nearestStop(line, from);
    const std::size_t alight = nearestStop(line, to);
    // Boarding and leaving at the same stop is no ride, and both stops must lie within the snap
    // radius of their end.
    if (board == alight || metres(from, point(line.stops[board])) > kSnapRadius ||
        metres(to, point(line.stops[alight])) > kSnapRadius)
      continue;
    AMapBusLine bus;
    bus.name = line.name;
    bus.type = line.type;
    bus.departureStop = {line.stops[board].name, point(line.stops[board])};
    bus.arrivalStop = {line.stops[alight].name, point(line.stops[alight])};
    std::vector<AMapGeoPoint> points;
    // Lines run both ways, so the stops are walked backwards when the exit comes earlier in the
    // list. The loop ends on reaching `alight`, before the index can leave the list.
    const int direction = alight > board ? 1 : -1;
    for (std::size_t i = board;; i += direction) {
      points.push_back(point(line.stops[i]));
      if (i != board && i != alight)
        bus.viaBusStops.push_back({line.stops[i].name, point(line.stops[i])});
      if (points.size() > 1)
        bus.distance += std::lround(metres(points[points.size() - 2], points.back()));
      if (i == alight) break;
    }
    bus.polyline = polyline(points);
    // Adds 30 s for each stop passed and one more: 1200 m with two stops between takes 216 + 90 =
    // 306 s.
    bus.duration = seconds(bus.distance, kBusSpeed) +
                   kStopSeconds * static_cast<long>(bus.viaBusStops.size() + 1);
    AMapTransit plan;
    // The ride belongs to the first segment, after the walk to the stop; the last segment is only
    // a walk.
    AMapSegment first{walk(from, bus.departureStop.location), {bus}};
    AMapSegment last{walk(bus.arrivalStop.location, to), {}};
    // The totals are read here because both segments are moved into the plan below.
    plan.walkingDistance = first.walking->distance + last.walking->distance;
    plan.distance = plan.walkingDistance + bus.distance;
    plan.duration = first.walking->duration + bus.duration + last.walking->duration;
    plan.cost = kBusFare;
    plan.segments = {std::move(first), std::move(last)};
    plans.push_back(std::move(plan));
  }
  const bool leastWalking = strategy == 3;
  // Strategy 3 sorts by walking distance, others by duration. The stable sort keeps equal plans in
  // the map's line order.
  std::stable_sort(plans.begin(), plans.end(), [leastWalking](const auto& a, const auto& b) {
    return leastWalking ? a.walkingDistance < b.walkingDistance : a.duration < b.duration;
  });
  if (plans.empty()) error = kNoRoute;
  return plans;
}
