/*
 * Maps elapsed time to the progress of a damped spring. The setters reduce any input to finite
 * numbers, and fractionAt relies on that when it solves the motion in closed form, so no state is
 * carried between frames.
 */
#include "platform/uikit/CASpringAnimation.h"

#include <algorithm>
#include <cmath>

OBJC_IMPLEMENT(CASpringAnimation) {
  builder.method<&CASpringAnimation::setDampingRatio>("setDampingRatio:")
      .method<&CASpringAnimation::setInitialVelocity>("setInitialVelocity:");
}

void CASpringAnimation::setDampingRatio(double ratio) {
  dampingRatio_ = std::isfinite(ratio) ? std::clamp(ratio, 0.01, 1.0) : 1;
}

void CASpringAnimation::setInitialVelocity(double velocity) {
  initialVelocity_ = std::isfinite(velocity) ? velocity : 0;
}

double CASpringAnimation::fractionAt(double elapsed) const {
  const double total = duration();
  // Ending on exactly 1 drops the small remainder of the envelope, and testing a zero duration
  // first keeps it out of the division below.
  if (total <= 0 || elapsed >= total) return 1;
  if (elapsed <= 0) return 0;
  // The natural frequency is chosen so the envelope falls to 1/1000 by the end.
  const double zeta = dampingRatio_;
  // For a ratio of 0.5 over 1 second this is 6.91 / 0.5, about 13.8.
  const double omega = std::log(1000.0) / (zeta * total);
  const double t = elapsed;
  const double v0 = -initialVelocity_;  // displacement is measured from the target
  // At a ratio of 1 omegaD would be 0 and b would divide by it, so critical damping has its own
  // formula.
  if (zeta >= 1) return 1 - std::exp(-omega * t) * (1 + (v0 + omega) * t);
  const double omegaD = omega * std::sqrt(1 - zeta * zeta);
  const double b = (v0 + zeta * omega) / omegaD;
  return 1 - std::exp(-zeta * omega * t) * (std::cos(omegaD * t) + b * std::sin(omegaD * t));
}

Ref<CAAnimation> CASpringAnimation::copyAnimation() const {
  auto copy = objc_new<CASpringAnimation>();
  copyValuesTo(*copy);
  copy->dampingRatio_ = dampingRatio_;
  copy->initialVelocity_ = initialVelocity_;
  return copy;
}
