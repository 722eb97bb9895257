// Plain geometry values of the drawing framework: points, sizes, rectangles and affine
// transforms in doubles, with the helpers code written for the device expects.
#pragma once

#include "platform/objc/ObjcTypes.h"

using CGFloat = double;

struct CGPoint {
  double x = 0;
  double y = 0;
  bool operator==(const CGPoint&) const = default;
};

struct CGSize {
  double width = 0;
  double height = 0;
  bool operator==(const CGSize&) const = default;
};

struct CGRect {
  CGPoint origin;
  CGSize size;
  bool operator==(const CGRect&) const = default;
};

// | a  b  0 |
// | c  d  0 |
// | tx ty 1 |, applied to row vectors as on the device.
struct CGAffineTransform {
  double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
  bool operator==(const CGAffineTransform&) const = default;
};

OBJC_STRUCT_TYPE(CGPoint, "{CGPoint=dd}");
OBJC_STRUCT_TYPE(CGSize, "{CGSize=dd}");
OBJC_STRUCT_TYPE(CGRect, "{CGRect={CGPoint=dd}{CGSize=dd}}");
OBJC_STRUCT_TYPE(CGAffineTransform, "{CGAffineTransform=dddddd}");

inline constexpr CGPoint CGPointZero{};
inline constexpr CGSize CGSizeZero{};
inline constexpr CGRect CGRectZero{};
// The rectangle that intersections answer when nothing overlaps.
extern const CGRect CGRectNull;
inline constexpr CGAffineTransform CGAffineTransformIdentity{};

inline CGPoint CGPointMake(double x, double y) {
  return {x, y};
}
inline CGSize CGSizeMake(double width, double height) {
  return {width, height};
}
inline CGRect CGRectMake(double x, double y, double width, double height) {
  return {{x, y}, {width, height}};
}

bool CGPointEqualToPoint(CGPoint a, CGPoint b);
bool CGSizeEqualToSize(CGSize a, CGSize b);
bool CGRectEqualToRect(CGRect a, CGRect b);

// Rectangles with a negative size are read as their standardised form, as on the device.
CGRect CGRectStandardize(CGRect rect);
double CGRectGetMinX(CGRect rect);
double CGRectGetMidX(CGRect rect);
double CGRectGetMaxX(CGRect rect);
double CGRectGetMinY(CGRect rect);
double CGRectGetMidY(CGRect rect);
double CGRectGetMaxY(CGRect rect);
double CGRectGetWidth(CGRect rect);
double CGRectGetHeight(CGRect rect);

bool CGRectIsNull(CGRect rect);
// Null, or zero width or height.
bool CGRectIsEmpty(CGRect rect);
bool CGRectContainsPoint(CGRect rect, CGPoint point);
bool CGRectContainsRect(CGRect outer, CGRect inner);
bool CGRectIntersectsRect(CGRect a, CGRect b);
// CGRectNull when the two do not overlap.
CGRect CGRectIntersection(CGRect a, CGRect b);
CGRect CGRectUnion(CGRect a, CGRect b);
CGRect CGRectOffset(CGRect rect, double dx, double dy);
CGRect CGRectInset(CGRect rect, double dx, double dy);
// The smallest rectangle with integer edges that contains the rectangle.
CGRect CGRectIntegral(CGRect rect);

CGAffineTransform CGAffineTransformMake(double a, double b, double c, double d, double tx,
                                        double ty);
CGAffineTransform CGAffineTransformMakeTranslation(double tx, double ty);
CGAffineTransform CGAffineTransformMakeScale(double sx, double sy);
// Radians, counter-clockwise in a y-up space (clockwise on a y-down screen).
CGAffineTransform CGAffineTransformMakeRotation(double angle);
bool CGAffineTransformIsIdentity(CGAffineTransform t);
bool CGAffineTransformEqualToTransform(CGAffineTransform a, CGAffineTransform b);
// First t1, then t2.
CGAffineTransform CGAffineTransformConcat(CGAffineTransform t1, CGAffineTransform t2);
CGAffineTransform CGAffineTransformTranslate(CGAffineTransform t, double tx, double ty);
CGAffineTransform CGAffineTransformScale(CGAffineTransform t, double sx, double sy);
CGAffineTransform CGAffineTransformRotate(CGAffineTransform t, double angle);
// The transform itself when it cannot be inverted, as on the device.
CGAffineTransform CGAffineTransformInvert(CGAffineTransform t);
CGPoint CGPointApplyAffineTransform(CGPoint point, CGAffineTransform t);
CGSize CGSizeApplyAffineTransform(CGSize size, CGAffineTransform t);
// The bounding box of the transformed corners.
CGRect CGRectApplyAffineTransform(CGRect rect, CGAffineTransform t);
