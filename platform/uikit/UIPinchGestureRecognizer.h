#pragma once

#include "platform/uikit/UITwoFingerGestureRecognizer.h"

// Continuous, two fingers: begins when their distance has changed by more than 5 points.
// `scale` is the distance over the distance when the second finger went down; `velocity` is
// in scale per second.
class UIPinchGestureRecognizer : public UITwoFingerGestureRecognizer {
  OBJC_CLASS(UIPinchGestureRecognizer, UITwoFingerGestureRecognizer);

  static constexpr double kHysteresis = 5;

  UIPinchGestureRecognizer() : UITwoFingerGestureRecognizer(1) {}
  double scale() const { return value(); }
  // Rebases the gesture so that it reads `scale` now.
  void setScale(double scale);

 protected:
  double measure() const override;
  double valueFor(double raw) const override;
  bool pastHysteresis(double start, double raw) const override;
};
