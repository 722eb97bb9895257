#include "platform/uikit/UIRotationGestureRecognizer.h"

#include <cmath>
#include <numbers>

OBJC_IMPLEMENT(UIRotationGestureRecognizer) {
  builder.method<&UIRotationGestureRecognizer::rotation>("rotation")
      .method<&UIRotationGestureRecognizer::setRotation>("setRotation:");
}

namespace {
// The turn from `from` to `to`, folded into -pi...pi.
double turn(double from, double to) {
  double d = to - from;
  while (d > std::numbers::pi) d -= 2 * std::numbers::pi;
  while (d < -std::numbers::pi) d += 2 * std::numbers::pi;
  return d;
}
}  // namespace

double UIRotationGestureRecognizer::measure() const {
  const CGPoint a = touches()[0]->windowLocation();
  const CGPoint b = touches()[1]->windowLocation();
  return std::atan2(b.y - a.y, b.x - a.x);
}

// Accumulated turn by turn, so a rotation past half a circle keeps counting.
double UIRotationGestureRecognizer::valueFor(double raw) const {
  return value() + turn(base() + value(), raw);
}

bool UIRotationGestureRecognizer::pastHysteresis(double start, double raw) const {
  return std::abs(turn(start, raw)) > kHysteresis;
}

void UIRotationGestureRecognizer::setRotation(double rotation) {
  if (!std::isfinite(rotation) || !isTracking()) return;
  rebase(measure() - rotation, rotation);
}
