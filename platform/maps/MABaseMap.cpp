/*
 * Draws roads and place dots from the device's world map and finds the place under a tap. Drawing
 * and tapping both take their places from placesInView with the same margin, so a tap is tested
 * against the set that is drawn for that camera. Without a world map, or below the zoom
 * thresholds, nothing is drawn and nothing is hit.
 */
#include "platform/maps/MABaseMap.h"

#include <cmath>
#include <unordered_map>

#include "platform/location/CLWorldMap.h"
#include "platform/maps/MAMapView.h"

namespace {
struct Box {
  double south, west, north, east;
};

// The visible rect's coordinates, widened by `margin` points so dots at the edge count.
Box visibleBox(const MAMapView& map, double margin) {
  const CGSize size = map.bounds().size;
  // Starts inside out, with south at 90 and north at -90, so the first corner replaces all four
  // sides.
  Box box{90, 180, -90, -180};
  // On a turned map the extremes can lie at different corners, so all four are converted.
  for (CGPoint corner : {CGPoint{-margin, -margin}, CGPoint{size.width + margin, -margin},
                         CGPoint{-margin, size.height + margin},
                         CGPoint{size.width + margin, size.height + margin}}) {
    CLLocationCoordinate2D c = map.convertPoint_toCoordinateFromView(corner, nullptr);
    box = {std::min(box.south, c.latitude), std::min(box.west, c.longitude),
           std::max(box.north, c.latitude), std::max(box.east, c.longitude)};
  }
  return box;
}

std::vector<CLWorldMap::POI> placesInView(const MAMapView& map, double margin) {
  CLWorldMap* world = CLWorldMap::device();
  if (world == nullptr || map.zoomLevel() < MABaseMap::kPlaceZoom) return {};
  const Box box = visibleBox(map, margin);
  return world->searchInBox("", box.south, box.west, box.north, box.east, 0, MABaseMap::kMaxPlaces)
      .pois;
}

void strokeRoad(CGContextRef context, const CLWorldMap::Road& road) {
  // Tested from the highest class down: a road flagged as both expressway and toll is drawn as an
  // expressway.
  if (road.flags & CLWorldMap::kExpressway) {
    CGContextSetRGBStrokeColor(context, 0.96, 0.62, 0.25, 1);
    CGContextSetLineWidth(context, 6);
  } else if (road.flags & CLWorldMap::kToll) {
    CGContextSetRGBStrokeColor(context, 0.98, 0.85, 0.35, 1);
    CGContextSetLineWidth(context, 5);
  } else if (road.flags & CLWorldMap::kDrivable) {
    CGContextSetRGBStrokeColor(context, 0.82, 0.82, 0.82, 1);
    CGContextSetLineWidth(context, 4);
  } else {
    CGContextSetRGBStrokeColor(context, 0.75, 0.85, 0.75, 1);
    CGContextSetLineWidth(context, 2);
  }
  CGContextStrokePath(context);
}

void drawRoads(CGContextRef context, const MAMapView& map, CLWorldMap& world) {
  // Nodes are projected once per draw and looked up by id, since roads refer to their ends by node
  // id and can share them.
  std::unordered_map<std::int64_t, CGPoint> points;
  for (const auto& node : world.nodes())
    points[node.id] = map.convertCoordinate_toPointToView({node.latitude, node.longitude}, nullptr);
  CGContextSetLineCap(context, kCGLineCapRound);
  for (const auto& road : world.roads()) {
    auto from = points.find(road.from);
    auto to = points.find(road.to);
    // A road with an end that is not among the nodes is skipped.
    if (from == points.end() || to == points.end()) continue;
    CGContextBeginPath(context);
    CGContextMoveToPoint(context, from->second.x, from->second.y);
    CGContextAddLineToPoint(context, to->second.x, to->second.y);
    strokeRoad(context, road);
  }
}
}  // namespace

void MABaseMap::drawInContext(CGContextRef context, const MAMapView& map) {
  CLWorldMap* world = CLWorldMap::device();
  // At zoom 13 this passes and roads are drawn, while placesInView still returns nothing.
  if (context == nullptr || world == nullptr || map.zoomLevel() < kRoadZoom) return;
  // Keeps the line cap, widths and colours set below from affecting what is drawn afterwards.
  CGContextSaveGState(context);
  drawRoads(context, map, *world);
  CGContextSetRGBFillColor(context, 0.55, 0.35, 0.2, 1);
  for (const auto& place : placesInView(map, kTapRadius)) {
    CGPoint at = map.convertCoordinate_toPointToView({place.latitude, place.longitude}, nullptr);
    // Three points back from the centre and six across puts the middle of the dot on the place.
    CGContextFillEllipseInRect(context, {{at.x - 3, at.y - 3}, {6, 6}});
  }
  CGContextRestoreGState(context);
}

Ref<MATouchPoi> MABaseMap::poiAtPoint(const MAMapView& map, CGPoint point) {
  Ref<MATouchPoi> found;
  // Starts at the radius and shrinks to the nearest distance so far: places at 8 and then 5 points
  // leave the second. Exactly 10 still counts, and of two equal distances the later place wins.
  double best = kTapRadius;
  for (const auto& place : placesInView(map, kTapRadius)) {
    const CLLocationCoordinate2D coordinate{place.latitude, place.longitude};
    CGPoint at = map.convertCoordinate_toPointToView(coordinate, nullptr);
    const double distance = std::hypot(at.x - point.x, at.y - point.y);
    if (distance > best) continue;
    best = distance;
    found = MATouchPoi::make(place.name, coordinate, "B0" + std::to_string(place.id));
  }
  return found;
}
