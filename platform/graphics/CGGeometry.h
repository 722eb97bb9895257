// Points, sizes and rectangles in points, as the device's geometry types. They cross method
// entry points by value, so each declares its structure encoding.
#pragma once

#include "platform/objc/ObjcTypes.h"

using CGFloat = double;

struct CGPoint {
  CGFloat x = 0;
  CGFloat y = 0;
  bool operator==(const CGPoint&) const = default;
};

struct CGSize {
  CGFloat width = 0;
  CGFloat height = 0;
  bool operator==(const CGSize&) const = default;
};

struct CGRect {
  CGPoint origin;
  CGSize size;
  bool operator==(const CGRect&) const = default;
};

OBJC_STRUCT_TYPE(CGPoint, "{CGPoint=dd}");
OBJC_STRUCT_TYPE(CGSize, "{CGSize=dd}");
OBJC_STRUCT_TYPE(CGRect, "{CGRect={CGPoint=dd}{CGSize=dd}}");

inline constexpr CGRect CGRectZero{};

inline CGPoint CGPointMake(CGFloat x, CGFloat y) {
  return {x, y};
}
inline CGSize CGSizeMake(CGFloat width, CGFloat height) {
  return {width, height};
}
inline CGRect CGRectMake(CGFloat x, CGFloat y, CGFloat width, CGFloat height) {
  return {{x, y}, {width, height}};
}
inline CGFloat CGRectGetMidX(const CGRect& rect) {
  return rect.origin.x + rect.size.width / 2;
}
inline CGFloat CGRectGetMidY(const CGRect& rect) {
  return rect.origin.y + rect.size.height / 2;
}
