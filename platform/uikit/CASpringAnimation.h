#pragma once

#include "platform/uikit/CABasicAnimation.h"

// A damped spring that settles on the to-value when the duration ends. The damping ratio (1:
// no overshoot, lower: oscillation) and the initial velocity (in whole changes per second)
// are the two numbers the view animation API takes.
class CASpringAnimation : public CABasicAnimation {
  OBJC_CLASS(CASpringAnimation, CABasicAnimation);

  double dampingRatio() const { return dampingRatio_; }
  // Clamped to 0.01...1.
  void setDampingRatio(double ratio);
  double initialVelocity() const { return initialVelocity_; }
  void setInitialVelocity(double velocity);

  double fractionAt(double elapsed) const override;
  Ref<CAAnimation> copyAnimation() const override;

 private:
  double dampingRatio_ = 1;
  double initialVelocity_ = 0;
};
