// Sizes and transforms of media tracks. Private stand-ins shaped like CGSize and
// CGAffineTransform until the graphics layer provides those; swap them then.
#pragma once

#include <cmath>

#include "platform/objc/ObjcTypes.h"

struct MediaSize {
  double width = 0;
  double height = 0;

  bool operator==(const MediaSize&) const = default;
};
OBJC_STRUCT_TYPE(MediaSize, "{CGSize=dd}");

// Maps a point (x, y) to (a*x + c*y + tx, b*x + d*y + ty), as a CGAffineTransform does.
struct MediaTransform {
  double a = 1;
  double b = 0;
  double c = 0;
  double d = 1;
  double tx = 0;
  double ty = 0;

  bool operator==(const MediaTransform&) const = default;
  bool isIdentity() const { return *this == MediaTransform{}; }
  // The rotation part in degrees, in (-180, 180]: 90 turns the picture a quarter clockwise
  // on a y-down screen, as a portrait phone recording does.
  double rotationDegrees() const {
    const double degrees = std::atan2(b, a) * 180.0 / M_PI;
    return degrees <= -180.0 ? degrees + 360.0 : degrees;
  }
};
OBJC_STRUCT_TYPE(MediaTransform, "{CGAffineTransform=dddddd}");
