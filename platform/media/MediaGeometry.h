// Track geometry read as the device reads it: a transform's turn in degrees.
#pragma once

#include <cmath>

#include "platform/graphics/CGGeometry.h"

// The rotation part in degrees, in (-180, 180]: 90 turns the picture a quarter clockwise on a
// y-down screen, as a portrait phone recording does.
inline double MediaRotationDegrees(const CGAffineTransform& transform) {
  const double degrees = std::atan2(transform.b, transform.a) * 180.0 / M_PI;
  return degrees <= -180.0 ? degrees + 360.0 : degrees;
}
