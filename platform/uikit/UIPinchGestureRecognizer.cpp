/*
 * Divides the distance between the first two touches by a base distance to get the scale, and
 * writing the scale picks a new base, so later movement continues from the written value.
 */
#include "platform/uikit/UIPinchGestureRecognizer.h"

#include <cmath>

OBJC_IMPLEMENT(UIPinchGestureRecognizer) {
  builder.method<&UIPinchGestureRecognizer::scale>("scale")
      .method<&UIPinchGestureRecognizer::setScale>("setScale:");
}

double UIPinchGestureRecognizer::measure() const {
  if (touches().size() < 2) return 0;
  const CGPoint a = touches()[0]->windowLocation();
  const CGPoint b = touches()[1]->windowLocation();
  return std::hypot(b.x - a.x, b.y - a.y);
}

// Fingers that went down on one spot give no scale to read.
double UIPinchGestureRecognizer::valueFor(double raw) const {
  return base() > 0 ? raw / base() : value();
}

bool UIPinchGestureRecognizer::pastHysteresis(double start, double raw) const {
  return std::abs(raw - start) > kHysteresis;
}

void UIPinchGestureRecognizer::setScale(double scale) {
  if (!std::isfinite(scale) || scale <= 0 || measure() <= 0) return;
  // With the fingers 200 points apart, writing 2 passes a base of 100, and 200 / 100 reads 2.
  rebase(measure() / scale, scale);
}
