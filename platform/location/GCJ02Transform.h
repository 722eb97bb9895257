#pragma once

// The mainland Chinese map datum GCJ-02, by its published formulas (Krasovsky ellipsoid
// constants and the trigonometric offset series). Positions outside the usual rectangle
// (longitude 72.004...137.8347, latitude 0.8293...55.8271, edges inside) are not shifted.
class GCJ02Transform {
 public:
  struct Coordinate {
    double latitude;
    double longitude;
  };

  static bool isOutsideChina(double latitude, double longitude);
  static Coordinate fromWGS84(double latitude, double longitude);
  // The formulas have no closed inverse: the WGS-84 point whose forward image is the given
  // one, by fixed-point iteration until a step is below 1e-9 degrees (a few steps).
  static Coordinate toWGS84(double latitude, double longitude);
};
