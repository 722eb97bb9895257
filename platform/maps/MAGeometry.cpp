/*
 * Converts between degrees and points on the square Mercator plane, and measures distances and
 * rects there. The two conversions undo each other up to rounding within the latitude limit; past
 * it the clamp loses the original latitude.
 */
#include "platform/maps/MAGeometry.h"

#include <algorithm>
#include <cmath>

#include "platform/location/CLGeodesy.h"

namespace {
// Spread over the world's 2^28 points, this gives about 0.149 metres per map point at the equator.
constexpr double kEquatorMetres = 40075016.685578488;
}

CLLocationCoordinate2D CLLocationCoordinate2DMake(double latitude, double longitude) {
  return {latitude, longitude};
}

bool CLLocationCoordinate2DIsValid(CLLocationCoordinate2D coordinate) {
  return std::isfinite(coordinate.latitude) && std::isfinite(coordinate.longitude) &&
         std::fabs(coordinate.latitude) <= 90 && std::fabs(coordinate.longitude) <= 180;
}

MAMapPoint MAMapPointForCoordinate(CLLocationCoordinate2D coordinate) {
  double latitude = std::clamp(coordinate.latitude, -kMAMaxLatitude, kMAMaxLatitude);
  double phi = latitude * M_PI / 180;
  double x = (coordinate.longitude + 180) / 360 * kMAMapWorldSize;
  // Latitude 0 gives log(1) = 0 and so the middle of the world; the clamped limits give about 0 in
  // the north and 2^28 in the south. Without the clamp the logarithm would grow without bound
  // towards the poles.
  double y = (1 - std::log(std::tan(phi) + 1 / std::cos(phi)) / M_PI) / 2 * kMAMapWorldSize;
  return {x, y};
}

CLLocationCoordinate2D MACoordinateForMapPoint(MAMapPoint point) {
  double longitude = point.x / kMAMapWorldSize * 360 - 180;
  // Undoes the y formula above: y = 0 gives pi, the northern edge, and half the world size gives
  // 0, the equator.
  double n = M_PI * (1 - 2 * point.y / kMAMapWorldSize);
  double latitude = std::atan(std::sinh(n)) * 180 / M_PI;
  return {latitude, longitude};
}

double MAMetersPerMapPointAtLatitude(double latitude) {
  double phi = std::clamp(latitude, -kMAMaxLatitude, kMAMaxLatitude) * M_PI / 180;
  // The projection stretches by 1 / cos(latitude), so at 60 degrees a map point covers half the
  // metres it covers at the equator.
  return kEquatorMetres * std::cos(phi) / kMAMapWorldSize;
}

double MAMetersBetweenMapPoints(MAMapPoint a, MAMapPoint b) {
  CLLocationCoordinate2D from = MACoordinateForMapPoint(a);
  CLLocationCoordinate2D to = MACoordinateForMapPoint(b);
  return CLGeodesy::distance(from.latitude, from.longitude, to.latitude, to.longitude);
}

MAMapRect MAMapRectBounding(const std::vector<MAMapPoint>& points) {
  if (points.empty()) return {};
  double minX = points[0].x, maxX = minX, minY = points[0].y, maxY = minY;
  for (const MAMapPoint& point : points) {
    minX = std::min(minX, point.x);
    maxX = std::max(maxX, point.x);
    minY = std::min(minY, point.y);
    maxY = std::max(maxY, point.y);
  }
  return {{minX, minY}, maxX - minX, maxY - minY};
}

bool MAMapRectContainsPoint(const MAMapRect& rect, MAMapPoint point) {
  // All four edges count as inside, so a rect without size still contains its origin.
  return point.x >= rect.origin.x && point.x <= rect.origin.x + rect.width &&
         point.y >= rect.origin.y && point.y <= rect.origin.y + rect.height;
}
