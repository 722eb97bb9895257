#pragma once

#include <vector>

#include "platform/graphics/CGGeometry.h"
#include "platform/objc/ObjcTypes.h"

// The map SDK's plane: coordinates are GCJ-02 degrees; map points are Web Mercator positions
// on a square world of 2^28 points, x growing east from the antimeridian and y growing south
// from the northern edge (latitude 85.05...).
struct CLLocationCoordinate2D {
  double latitude = 0;
  double longitude = 0;
};
OBJC_STRUCT_TYPE(CLLocationCoordinate2D, "{CLLocationCoordinate2D=dd}");

struct MAMapPoint {
  double x = 0;
  double y = 0;
};

struct MAMapRect {
  MAMapPoint origin;
  double width = 0;
  double height = 0;
};

inline constexpr double kMAMapWorldSize = 268435456.0;  // 2^28
inline constexpr double kMAMaxLatitude = 85.0511287798;

CLLocationCoordinate2D CLLocationCoordinate2DMake(double latitude, double longitude);
bool CLLocationCoordinate2DIsValid(CLLocationCoordinate2D coordinate);
// Latitudes past the projection's edge are held at it.
MAMapPoint MAMapPointForCoordinate(CLLocationCoordinate2D coordinate);
CLLocationCoordinate2D MACoordinateForMapPoint(MAMapPoint point);
// Metres that one map point spans east-west at the latitude.
double MAMetersPerMapPointAtLatitude(double latitude);
// Metres along the sphere between the two points' coordinates.
double MAMetersBetweenMapPoints(MAMapPoint a, MAMapPoint b);
// The smallest rect holding every point; an empty list gives a zero rect.
MAMapRect MAMapRectBounding(const std::vector<MAMapPoint>& points);
bool MAMapRectContainsPoint(const MAMapRect& rect, MAMapPoint point);
