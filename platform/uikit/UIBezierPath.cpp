/*
 * Collects circular arcs in the order they are added and replays them into a graphics context.
 */
#include "platform/uikit/UIBezierPath.h"

#include <cmath>

#include "platform/objc/ClassBuilder.h"

OBJC_IMPLEMENT(UIBezierPath) {}

Ref<UIBezierPath> UIBezierPath::bezierPathWithArcCenter_radius_startAngle_endAngle_clockwise(
    CGPoint center, double radius, double startAngle, double endAngle, bool clockwise) {
  auto path = objc_new<UIBezierPath>();
  path->addArcWithCenter_radius_startAngle_endAngle_clockwise(center, radius, startAngle, endAngle,
                                                              clockwise);
  return path;
}

void UIBezierPath::addArcWithCenter_radius_startAngle_endAngle_clockwise(
    CGPoint center, double radius, double startAngle, double endAngle, bool clockwise) {
  for (double v : {center.x, center.y, radius, startAngle, endAngle}) {
    if (!std::isfinite(v)) return;
  }
  // Radius 0 is accepted; a refused arc leaves the path as it was.
  if (radius < 0) return;
  arcs_.push_back({center, radius, startAngle, endAngle, clockwise});
}

void UIBezierPath::addToContext(CGContextRef context) const {
  // Without this the arcs would be joined to whatever path the context already had.
  CGContextBeginPath(context);
  for (const Arc& arc : arcs_) {
    // Core Graphics names the direction for a y-up space, so the flag is inverted for the y-down
    // screen: clockwise passes 0.
    CGContextAddArc(context, arc.center.x, arc.center.y, arc.radius, arc.startAngle, arc.endAngle,
                    arc.clockwise ? 0 : 1);
  }
}
