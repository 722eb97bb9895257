/*
 * Shifts positions between WGS-84 and GCJ-02. The forward direction evaluates two offset series in
 * metres around 105° E, 35° N and turns them into degrees with the ellipsoid's radii at that
 * latitude. The inverse repeats the forward formula and corrects its guess by the remaining error.
 * Both share the same rectangle test, outside which a point comes back unchanged.
 */
#include "platform/location/GCJ02Transform.h"

#include <cmath>
#include <numbers>

namespace {
constexpr double kPi = std::numbers::pi;
constexpr double kSemiMajorAxis = 6378245.0;  // metres, Krasovsky 1940
constexpr double kEccentricitySquared = 0.00669342162296594323;
constexpr double kInverseTolerance = 1e-9;  // degrees
// Bounds the inverse, so it ends even where the error does not settle below the tolerance.
constexpr int kInverseSteps = 64;

// The series term both offsets share, computed once per point.
double sharedTerm(double x) {
  return (20.0 * std::sin(6.0 * x * kPi) + 20.0 * std::sin(2.0 * x * kPi)) * 2.0 / 3.0;
}

// x and y are degrees east of 105 and north of 35; the result is in metres, which forward()
// converts to degrees.
double latitudeOffset(double x, double y, double shared) {
  double offset =
      -100.0 + 2.0 * x + 3.0 * y + 0.2 * y * y + 0.1 * x * y + 0.2 * std::sqrt(std::fabs(x));
  offset += shared;
  offset += (20.0 * std::sin(y * kPi) + 40.0 * std::sin(y / 3.0 * kPi)) * 2.0 / 3.0;
  offset += (160.0 * std::sin(y / 12.0 * kPi) + 320.0 * std::sin(y * kPi / 30.0)) * 2.0 / 3.0;
  return offset;
}

double longitudeOffset(double x, double y, double shared) {
  double offset = 300.0 + x + 2.0 * y + 0.1 * x * x + 0.1 * x * y + 0.1 * std::sqrt(std::fabs(x));
  offset += shared;
  offset += (20.0 * std::sin(x * kPi) + 40.0 * std::sin(x / 3.0 * kPi)) * 2.0 / 3.0;
  offset += (150.0 * std::sin(x / 12.0 * kPi) + 300.0 * std::sin(x / 30.0 * kPi)) * 2.0 / 3.0;
  return offset;
}

// Strict comparisons keep the edges inside. A NaN coordinate fails each comparison and so counts
// as inside.
bool outside(double latitude, double longitude) {
  return longitude < 72.004 || longitude > 137.8347 || latitude < 0.8293 || latitude > 55.8271;
}

// The exported functions call these local ones: a shared library's exported symbols may be
// interposed, so calls between them are never inlined, and the inverse calls the forward
// formulas a few times per point.
GCJ02Transform::Coordinate forward(double latitude, double longitude) {
  if (outside(latitude, longitude)) return {latitude, longitude};
  const double x = longitude - 105.0;
  const double y = latitude - 35.0;
  const double radLat = latitude / 180.0 * kPi;
  const double sine = std::sin(radLat);
  const double magic = 1 - kEccentricitySquared * sine * sine;
  const double sqrtMagic = std::sqrt(magic);
  const double shared = sharedTerm(x);
  // Metres are divided by the length of a degree along the meridian, whose radius of curvature
  // varies with latitude.
  const double dLat = latitudeOffset(x, y, shared) * 180.0 /
                      ((kSemiMajorAxis * (1 - kEccentricitySquared)) / (magic * sqrtMagic) * kPi);
  // A degree of longitude shrinks with cos(latitude); the rectangle ends below 56° N, so the
  // divisor stays well above zero.
  const double dLon =
      longitudeOffset(x, y, shared) * 180.0 / (kSemiMajorAxis / sqrtMagic * std::cos(radLat) * kPi);
  return {latitude + dLat, longitude + dLon};
}
}  // namespace

bool GCJ02Transform::isOutsideChina(double latitude, double longitude) {
  return outside(latitude, longitude);
}

GCJ02Transform::Coordinate GCJ02Transform::fromWGS84(double latitude, double longitude) {
  return forward(latitude, longitude);
}

GCJ02Transform::Coordinate GCJ02Transform::toWGS84(double latitude, double longitude) {
  // The given point is itself a close first guess, since the shift is small. For a point outside
  // the rectangle the first error is zero and the loop ends at once.
  Coordinate guess{latitude, longitude};
  for (int step = 0; step < kInverseSteps; ++step) {
    const Coordinate image = forward(guess.latitude, guess.longitude);
    const double dLat = image.latitude - latitude;
    const double dLon = image.longitude - longitude;
    guess.latitude -= dLat;
    guess.longitude -= dLon;
    // Tested after the correction is applied, so the last step's improvement is kept.
    if (std::fabs(dLat) < kInverseTolerance && std::fabs(dLon) < kInverseTolerance) break;
  }
  return guess;
}
