/*
 * Does arithmetic on points, sizes, rectangles and affine transforms passed and returned by value,
 * with CGRectNull as the one shared constant. Rectangle functions first deal with the null
 * rectangle, then read edges through the CGRectGet functions, which accept negative sizes.
 * Intersection, union and containment compare those edges. Transforms are built by the Make
 * functions and combined through CGAffineTransformConcat, whose argument order decides which step
 * acts first.
 */
#include "platform/graphics/CGGeometry.h"

#include <algorithm>
#include <cmath>
#include <limits>

// Infinite origins mark "no rectangle", which keeps it distinct from an empty rectangle that still
// has a position.
const CGRect CGRectNull{
    {std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity()}, {0, 0}};

bool CGPointEqualToPoint(CGPoint a, CGPoint b) {
  return a == b;
}
bool CGSizeEqualToSize(CGSize a, CGSize b) {
  return a == b;
}
bool CGRectEqualToRect(CGRect a, CGRect b) {
  // Null rectangles match each other whatever their sizes, and never match a rectangle that is not
  // null.
  if (CGRectIsNull(a) || CGRectIsNull(b)) return CGRectIsNull(a) && CGRectIsNull(b);
  return CGRectStandardize(a) == CGRectStandardize(b);
}

// Moves the origin to the corner with the smallest coordinates without changing the area covered:
// x 10 with width -4 becomes x 6 with width 4.
CGRect CGRectStandardize(CGRect rect) {
  if (CGRectIsNull(rect)) return rect;
  if (rect.size.width < 0) {
    rect.origin.x += rect.size.width;
    rect.size.width = -rect.size.width;
  }
  if (rect.size.height < 0) {
    rect.origin.y += rect.size.height;
    rect.size.height = -rect.size.height;
  }
  return rect;
}

double CGRectGetMinX(CGRect rect) {
  return CGRectStandardize(rect).origin.x;
}
double CGRectGetMinY(CGRect rect) {
  return CGRectStandardize(rect).origin.y;
}
double CGRectGetWidth(CGRect rect) {
  return std::abs(rect.size.width);
}
double CGRectGetHeight(CGRect rect) {
  return std::abs(rect.size.height);
}
double CGRectGetMaxX(CGRect rect) {
  return CGRectGetMinX(rect) + CGRectGetWidth(rect);
}
double CGRectGetMaxY(CGRect rect) {
  return CGRectGetMinY(rect) + CGRectGetHeight(rect);
}
double CGRectGetMidX(CGRect rect) {
  return CGRectGetMinX(rect) + CGRectGetWidth(rect) / 2;
}
double CGRectGetMidY(CGRect rect) {
  return CGRectGetMinY(rect) + CGRectGetHeight(rect) / 2;
}

// Both origin coordinates must be infinite, of either sign; the size is not looked at.
bool CGRectIsNull(CGRect rect) {
  return std::isinf(rect.origin.x) && std::isinf(rect.origin.y);
}

bool CGRectIsEmpty(CGRect rect) {
  return CGRectIsNull(rect) || rect.size.width == 0 || rect.size.height == 0;
}

// The minimum edges belong to the rectangle and the maximum edges do not, so a point on the border
// between two adjacent rectangles falls in just one. A rectangle of zero width or height contains
// no point.
bool CGRectContainsPoint(CGRect rect, CGPoint point) {
  if (CGRectIsNull(rect)) return false;
  return point.x >= CGRectGetMinX(rect) && point.x < CGRectGetMaxX(rect) &&
         point.y >= CGRectGetMinY(rect) && point.y < CGRectGetMaxY(rect);
}

// Edges may touch here, unlike the point test, so a rectangle that is not null contains itself.
bool CGRectContainsRect(CGRect outer, CGRect inner) {
  if (CGRectIsNull(outer) || CGRectIsNull(inner)) return false;
  return CGRectGetMinX(inner) >= CGRectGetMinX(outer) &&
         CGRectGetMinY(inner) >= CGRectGetMinY(outer) &&
         CGRectGetMaxX(inner) <= CGRectGetMaxX(outer) &&
         CGRectGetMaxY(inner) <= CGRectGetMaxY(outer);
}

bool CGRectIntersectsRect(CGRect a, CGRect b) {
  return !CGRectIsNull(CGRectIntersection(a, b));
}

CGRect CGRectIntersection(CGRect a, CGRect b) {
  if (CGRectIsNull(a) || CGRectIsNull(b)) return CGRectNull;
  double minX = std::max(CGRectGetMinX(a), CGRectGetMinX(b));
  double minY = std::max(CGRectGetMinY(a), CGRectGetMinY(b));
  double maxX = std::min(CGRectGetMaxX(a), CGRectGetMaxX(b));
  double maxY = std::min(CGRectGetMaxY(a), CGRectGetMaxY(b));
  // Rectangles that only share an edge do not intersect, as on the device.
  if (maxX <= minX || maxY <= minY) return CGRectNull;
  return CGRectMake(minX, minY, maxX - minX, maxY - minY);
}

// Null adds nothing, but an empty rectangle still stretches the result to its position;
// CGRectApplyAffineTransform depends on that.
CGRect CGRectUnion(CGRect a, CGRect b) {
  if (CGRectIsNull(a)) return CGRectStandardize(b);
  if (CGRectIsNull(b)) return CGRectStandardize(a);
  double minX = std::min(CGRectGetMinX(a), CGRectGetMinX(b));
  double minY = std::min(CGRectGetMinY(a), CGRectGetMinY(b));
  double maxX = std::max(CGRectGetMaxX(a), CGRectGetMaxX(b));
  double maxY = std::max(CGRectGetMaxY(a), CGRectGetMaxY(b));
  return CGRectMake(minX, minY, maxX - minX, maxY - minY);
}

CGRect CGRectOffset(CGRect rect, double dx, double dy) {
  if (CGRectIsNull(rect)) return rect;
  rect = CGRectStandardize(rect);
  return CGRectMake(rect.origin.x + dx, rect.origin.y + dy, rect.size.width, rect.size.height);
}

// Negative amounts grow the rectangle. A width of 10 inset by 5 leaves an empty rectangle of width
// 0, while an inset by 6 gives -2 and therefore null.
CGRect CGRectInset(CGRect rect, double dx, double dy) {
  if (CGRectIsNull(rect)) return rect;
  rect = CGRectStandardize(rect);
  double width = rect.size.width - 2 * dx;
  double height = rect.size.height - 2 * dy;
  if (width < 0 || height < 0) return CGRectNull;
  return CGRectMake(rect.origin.x + dx, rect.origin.y + dy, width, height);
}

// Rounds the edges, not the size: x 0.5 with width 1 spans 0.5 to 1.5, which becomes 0 to 2, a
// width of 2.
CGRect CGRectIntegral(CGRect rect) {
  if (CGRectIsNull(rect)) return rect;
  double minX = std::floor(CGRectGetMinX(rect));
  double minY = std::floor(CGRectGetMinY(rect));
  double maxX = std::ceil(CGRectGetMaxX(rect));
  double maxY = std::ceil(CGRectGetMaxY(rect));
  return CGRectMake(minX, minY, maxX - minX, maxY - minY);
}

CGAffineTransform CGAffineTransformMake(double a, double b, double c, double d, double tx,
                                        double ty) {
  return {a, b, c, d, tx, ty};
}

CGAffineTransform CGAffineTransformMakeTranslation(double tx, double ty) {
  return {1, 0, 0, 1, tx, ty};
}

CGAffineTransform CGAffineTransformMakeScale(double sx, double sy) {
  return {sx, 0, 0, sy, 0, 0};
}

CGAffineTransform CGAffineTransformMakeRotation(double angle) {
  double cosine = std::cos(angle);
  double sine = std::sin(angle);
  return {cosine, sine, -sine, cosine, 0, 0};
}

// The comparison is exact, so a rotation by a full turn can fail it through rounding in the sine.
bool CGAffineTransformIsIdentity(CGAffineTransform t) {
  return t == CGAffineTransformIdentity;
}

bool CGAffineTransformEqualToTransform(CGAffineTransform a, CGAffineTransform b) {
  return a == b;
}

// The matrix product t1 × t2 for row vectors, so order matters: moving by 10 and then scaling by 2
// gives tx 20, while scaling first gives tx 10.
CGAffineTransform CGAffineTransformConcat(CGAffineTransform t1, CGAffineTransform t2) {
  return {t1.a * t2.a + t1.b * t2.c,           t1.a * t2.b + t1.b * t2.d,
          t1.c * t2.a + t1.d * t2.c,           t1.c * t2.b + t1.d * t2.d,
          t1.tx * t2.a + t1.ty * t2.c + t2.tx, t1.tx * t2.b + t1.ty * t2.d + t2.ty};
}

// Puts the new step before `t`, so the offset is measured in the coordinates `t` takes as input:
// with a scale of 2, a move by 10 shifts the result by 20. Scale and Rotate below follow the same
// order.
CGAffineTransform CGAffineTransformTranslate(CGAffineTransform t, double tx, double ty) {
  return CGAffineTransformConcat(CGAffineTransformMakeTranslation(tx, ty), t);
}

CGAffineTransform CGAffineTransformScale(CGAffineTransform t, double sx, double sy) {
  return CGAffineTransformConcat(CGAffineTransformMakeScale(sx, sy), t);
}

CGAffineTransform CGAffineTransformRotate(CGAffineTransform t, double angle) {
  return CGAffineTransformConcat(CGAffineTransformMakeRotation(angle), t);
}

CGAffineTransform CGAffineTransformInvert(CGAffineTransform t) {
  double determinant = t.a * t.d - t.b * t.c;
  // The second test also catches NaN, so no division by an unusable determinant follows.
  if (determinant == 0 || !std::isfinite(determinant)) return t;
  double a = t.d / determinant;
  double b = -t.b / determinant;
  double c = -t.c / determinant;
  double d = t.a / determinant;
  // The offset is sent back through the inverted matrix and negated. For scale 2 and tx 10, a is
  // 0.5 and the new tx is -5, so 3 maps to 16 and back to 3.
  return {a, b, c, d, -(t.tx * a + t.ty * c), -(t.tx * b + t.ty * d)};
}

CGPoint CGPointApplyAffineTransform(CGPoint p, CGAffineTransform t) {
  return {p.x * t.a + p.y * t.c + t.tx, p.x * t.b + p.y * t.d + t.ty};
}

// A size has no position, so tx and ty are left out; a mirroring transform can make the result
// negative.
CGSize CGSizeApplyAffineTransform(CGSize s, CGAffineTransform t) {
  return {s.width * t.a + s.height * t.c, s.width * t.b + s.height * t.d};
}

CGRect CGRectApplyAffineTransform(CGRect rect, CGAffineTransform t) {
  if (CGRectIsNull(rect)) return rect;
  CGRect r = CGRectStandardize(rect);
  CGPoint corners[] = {r.origin,
                       {r.origin.x + r.size.width, r.origin.y},
                       {r.origin.x, r.origin.y + r.size.height},
                       {r.origin.x + r.size.width, r.origin.y + r.size.height}};
  // Starting from null lets the first corner define the box; a zero rectangle would pull the
  // origin into it. A 2 by 1 rectangle at the origin, turned a quarter, ends up spanning x -1 to 0
  // and y 0 to 2.
  CGRect box = CGRectNull;
  for (CGPoint corner : corners) {
    CGPoint p = CGPointApplyAffineTransform(corner, t);
    box = CGRectUnion(box, CGRectMake(p.x, p.y, 0, 0));
  }
  return box;
}
