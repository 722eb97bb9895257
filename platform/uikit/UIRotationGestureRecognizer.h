#pragma once

#include "platform/uikit/UITwoFingerGestureRecognizer.h"

// Continuous, two fingers: begins when the line between them has turned by more than
// 0.05 radians. `rotation` is in radians (clockwise on the screen is positive), `velocity` in
// radians per second.
class UIRotationGestureRecognizer : public UITwoFingerGestureRecognizer {
  OBJC_CLASS(UIRotationGestureRecognizer, UITwoFingerGestureRecognizer);

  static constexpr double kHysteresis = 0.05;

  UIRotationGestureRecognizer() : UITwoFingerGestureRecognizer(0) {}
  double rotation() const { return value(); }
  void setRotation(double rotation);

 protected:
  double measure() const override;
  double valueFor(double raw) const override;
  bool pastHysteresis(double start, double raw) const override;
};
