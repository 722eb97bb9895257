#pragma once

// Distances between WGS-84 positions (degrees), by the haversine formula over the sphere that
// fits the ellipsoid at the pair's mean latitude: within 0.5 % of the ellipsoidal geodesic,
// and cheap enough for every fix.
class CLGeodesy {
 public:
  // Metres: the smallest radius `distance` uses (at the equator), so spans never fall short.
  static constexpr double kSmallestRadius = 6356752.3;

  // Metres along the sphere; 0 for equal points.
  static double distance(double latitude1, double longitude1, double latitude2, double longitude2);
  // Degrees of latitude and of longitude that `metres` spans at `latitude` (a box that holds
  // every point within that distance, poles and the antimeridian aside).
  static double latitudeSpan(double metres);
  static double longitudeSpan(double metres, double latitude);
};
