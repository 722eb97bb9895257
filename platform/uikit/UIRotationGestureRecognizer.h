#pragma once

#include "platform/uikit/UIGestureRecognizer.h"

// Continuous, two fingers: begins when the line between them has turned by more than
// 0.05 radians, changes as they move, ends when one lifts. `rotation` is in radians (clockwise
// on the screen is positive), `velocity` in radians per second.
class UIRotationGestureRecognizer : public UIGestureRecognizer {
  OBJC_CLASS(UIRotationGestureRecognizer, UIGestureRecognizer);

  static constexpr double kHysteresis = 0.05;

  double rotation() const { return rotation_; }
  void setRotation(double rotation);
  double velocity() const { return velocity_; }

 protected:
  void touchesBegan_withEvent(const UITouchSet& touches, const Ref<UIEvent>& event) override;
  void touchesMoved_withEvent(const UITouchSet& touches, const Ref<UIEvent>& event) override;
  void touchesEnded_withEvent(const UITouchSet& touches, const Ref<UIEvent>& event) override;
  void reset() override;

 private:
  double angle() const;

  double base_ = 0;  // the angle that reads as rotation 0
  double start_ = 0;
  double rotation_ = 0;
  double velocity_ = 0;
  double lastTime_ = 0;
  bool tracking_ = false;
};
