#pragma once

#include "platform/uikit/UIGestureRecognizer.h"

// Continuous, two fingers: begins when their distance has changed by more than 5 points,
// changes as they move, ends when one lifts. `scale` is the distance over the distance when
// the second finger went down; `velocity` is in scale per second.
class UIPinchGestureRecognizer : public UIGestureRecognizer {
  OBJC_CLASS(UIPinchGestureRecognizer, UIGestureRecognizer);

  static constexpr double kHysteresis = 5;

  double scale() const { return scale_; }
  // Rebases the gesture so that it reads `scale` now.
  void setScale(double scale);
  double velocity() const { return velocity_; }

 protected:
  void touchesBegan_withEvent(const UITouchSet& touches, const Ref<UIEvent>& event) override;
  void touchesMoved_withEvent(const UITouchSet& touches, const Ref<UIEvent>& event) override;
  void touchesEnded_withEvent(const UITouchSet& touches, const Ref<UIEvent>& event) override;
  void reset() override;

 private:
  double spread() const;

  double base_ = 0;  // the distance that reads as scale 1
  double start_ = 0;
  double scale_ = 1;
  double velocity_ = 0;
  double lastTime_ = 0;
};
