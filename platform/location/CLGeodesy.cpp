#include "platform/location/CLGeodesy.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {
constexpr double kRadiansPerDegree = std::numbers::pi / 180;
constexpr double kSemiMajorAxis = 6378137.0;  // metres
constexpr double kEccentricitySquared = 6.69437999014e-3;

// The Gaussian radius of curvature, sqrt(M N), at a latitude: a sphere that fits the
// ellipsoid there keeps north-south and east-west distances within 0.4 %, where the one mean
// radius for the whole globe errs by 0.56 % along the equator's meridians.
double gaussianRadius(double phi) {
  const double sine = std::sin(phi);
  return kSemiMajorAxis * std::sqrt(1 - kEccentricitySquared) /
         (1 - kEccentricitySquared * sine * sine);
}
}  // namespace

double CLGeodesy::distance(double latitude1, double longitude1, double latitude2,
                           double longitude2) {
  const double phi1 = latitude1 * kRadiansPerDegree;
  const double phi2 = latitude2 * kRadiansPerDegree;
  const double sinHalfLat = std::sin((phi2 - phi1) / 2);
  const double sinHalfLon = std::sin((longitude2 - longitude1) * kRadiansPerDegree / 2);
  const double h =
      sinHalfLat * sinHalfLat + std::cos(phi1) * std::cos(phi2) * sinHalfLon * sinHalfLon;
  // Rounding can push h a hair past 1 for antipodal points.
  return 2 * gaussianRadius((phi1 + phi2) / 2) * std::asin(std::sqrt(std::clamp(h, 0.0, 1.0)));
}

double CLGeodesy::latitudeSpan(double metres) {
  return metres / kSmallestRadius / kRadiansPerDegree;
}

double CLGeodesy::longitudeSpan(double metres, double latitude) {
  const double cosine = std::cos(latitude * kRadiansPerDegree);
  // Near a pole every longitude is within reach.
  if (cosine < 1e-6) return 360;
  return std::min(360.0, latitudeSpan(metres) / cosine);
}
