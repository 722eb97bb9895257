/*
 * Maps a fraction of elapsed time to a fraction of change along a cubic curve. The factories store
 * control points, with names resolved to fixed ones, and solve first finds the curve parameter for
 * the given time and then reads the height there.
 */
#include "platform/uikit/CAMediaTimingFunction.h"

#include <algorithm>
#include <cmath>

OBJC_IMPLEMENT(CAMediaTimingFunction) {
  builder.classMethod<&CAMediaTimingFunction::functionWithName>("functionWithName:")
      .classMethod<&CAMediaTimingFunction::functionWithControlPoints>(
          "functionWithControlPoints::::");
}

Ref<CAMediaTimingFunction> CAMediaTimingFunction::functionWithName(const std::string& name) {
  if (name == kCAMediaTimingFunctionEaseIn) return functionWithControlPoints(0.42, 0, 1, 1);
  if (name == kCAMediaTimingFunctionEaseOut) return functionWithControlPoints(0, 0, 0.58, 1);
  if (name == kCAMediaTimingFunctionEaseInEaseOut) {
    return functionWithControlPoints(0.42, 0, 0.58, 1);
  }
  if (name == kCAMediaTimingFunctionDefault) return functionWithControlPoints(0.25, 0.1, 0.25, 1);
  return functionWithControlPoints(0, 0, 1, 1);
}

Ref<CAMediaTimingFunction> CAMediaTimingFunction::functionWithControlPoints(double x1, double y1,
                                                                            double x2, double y2) {
  auto function = objc_new<CAMediaTimingFunction>();
  // The x of a control point outside 0...1 would make time run backwards.
  auto unit = [](double v) { return std::isfinite(v) ? std::clamp(v, 0.0, 1.0) : 0.0; };
  auto finite = [](double v) { return std::isfinite(v) ? v : 0.0; };
  // Only x is limited to 0...1; y may lie outside, which lets the curve overshoot its ends.
  function->x1_ = unit(x1);
  function->y1_ = finite(y1);
  function->x2_ = unit(x2);
  function->y2_ = finite(y2);
  return function;
}

namespace {
// One coordinate of the curve at s. The end points are 0 and 1, so the first term vanishes and the
// last is plain s cubed.
double bezier(double p1, double p2, double s) {
  const double r = 1 - s;
  return 3 * r * r * s * p1 + 3 * r * s * s * p2 + s * s * s;
}
}  // namespace

double CAMediaTimingFunction::solve(double t) const {
  // Written as a negation so that NaN also answers 0.
  if (!(t > 0)) return 0;
  if (t >= 1) return 1;
  // x(s) is monotonic for x control points in 0...1, so bisection finds s with x(s) = t.
  double low = 0, high = 1, s = t;
  for (int i = 0; i < 60; ++i) {
    // For ease-in at t = 0.5, the first s of 0.5 gives x = 0.6575, which is too far, so the upper
    // bound drops to 0.5. Sixty halvings exhaust the precision of a double for ordinary inputs.
    s = (low + high) / 2;
    (bezier(x1_, x2_, s) < t ? low : high) = s;
  }
  return bezier(y1_, y2_, s);
}
