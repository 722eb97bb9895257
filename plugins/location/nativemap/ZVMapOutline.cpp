/*
 * Measures and draws the box behind marker labels and callouts. rounded builds an open path that
 * starts and ends on the right edge, and draw closes it, which adds that last side. Nothing is
 * kept between calls, so the caller passes the geometry and colours each time.
 */
#include "plugins/location/nativemap/ZVMapOutline.h"

#include <numbers>

#include "platform/uikit/UIScreen.h"
#include "plugins/location/nativemap/ZVMapTextMeasurer.h"

CGSize ZVMapOutline::measureTitle(const std::string& title, double fontSize, double inset) {
  // The inset counts on both sides: a 375 point screen and an inset of 5 leave 365 points for a
  // line.
  const double width = UIScreen::mainScreen()->bounds().size.width - 2 * inset;
  return ZVMapTextMeasurer::measure(title, fontSize, width);
}

Ref<UIBezierPath> ZVMapOutline::rounded(CGRect edges, double radius,
                                        std::optional<double> pointerX) {
  constexpr double pi = std::numbers::pi;
  const double left = CGRectGetMinX(edges), right = CGRectGetMaxX(edges);
  const double top = CGRectGetMinY(edges), bottom = CGRectGetMaxY(edges);
  auto path = objc_new<UIBezierPath>();
  auto corner = [&](double x, double y, double from) {
    path->addArcWithCenter_radius_startAngle_endAngle_clockwise({x, y}, radius, from, from + pi / 2,
                                                                true);
  };
  // A point is an arc of no radius: the path runs straight to it.
  auto point = [&](double x, double y) {
    path->addArcWithCenter_radius_startAngle_endAngle_clockwise({x, y}, 0, 0, 0, true);
  };
  // With y pointing down, angle 0 is right and pi / 2 is down, so this arc runs from the right
  // edge to the bottom one. Each later arc is joined to the last by a straight line, which draws
  // the sides.
  corner(right - radius, bottom - radius, 0);
  if (pointerX) {
    // The bottom edge is traced from right to left, so the pointer's right foot comes first. For a
    // pointer at 50 and a bottom of 40 the points are 55,40, then 50,45, then 45,40.
    point(*pointerX + kPointerHalfWidth, bottom);
    point(*pointerX, bottom + kPointerHeight);
    point(*pointerX - kPointerHalfWidth, bottom);
  }
  corner(left + radius, bottom - radius, pi / 2);
  corner(left + radius, top + radius, pi);
  corner(right - radius, top + radius, 3 * pi / 2);
  return path;
}

void ZVMapOutline::draw(CGContextRef context, const Ref<UIBezierPath>& outline,
                        const Ref<UIColor>& fill, const Ref<UIColor>& stroke, double lineWidth) {
  if (context == nullptr) return;
  // Saving and restoring the state keeps these colours and the line width from leaking into later
  // drawing in the same context.
  CGContextSaveGState(context);
  CGContextSetStrokeColorWithColor(context, stroke);
  CGContextSetLineWidth(context, lineWidth);
  CGContextSetFillColorWithColor(context, fill);
  outline->addToContext(context);
  CGContextClosePath(context);
  CGContextDrawPath(context, kCGPathFillStroke);
  CGContextRestoreGState(context);
}
