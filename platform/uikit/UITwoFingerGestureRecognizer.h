#pragma once

#include "platform/uikit/UIGestureRecognizer.h"

// Two fingers read as one continuous value (a pinch's scale, a rotation's angle): begins once
// the fingers have moved past the subclass's hysteresis, changes as they move, ends when one
// lifts. A third finger fails it before it begins and ends it after. `velocity` is the value's
// change per second of the event clock.
class UITwoFingerGestureRecognizer : public UIGestureRecognizer {
  OBJC_CLASS(UITwoFingerGestureRecognizer, UIGestureRecognizer);

  double velocity() const { return velocity_; }

 protected:
  // `resting`: what the value reads before and between gestures.
  explicit UITwoFingerGestureRecognizer(double resting) : resting_(resting), value_(resting) {}

  void touchesBegan_withEvent(const UITouchSet& touches, const Ref<UIEvent>& event) override;
  void touchesMoved_withEvent(const UITouchSet& touches, const Ref<UIEvent>& event) override;
  void touchesEnded_withEvent(const UITouchSet& touches, const Ref<UIEvent>& event) override;
  void reset() override;

  // What the fingers measure now (their distance, the angle of the line between them); only
  // asked while two are down.
  virtual double measure() const = 0;
  // The value that `raw` reads as, from `base` (the measure that reads as the resting value)
  // and the last value.
  virtual double valueFor(double raw) const = 0;
  // Whether the measure has moved far enough from `start` for the gesture to begin.
  virtual bool pastHysteresis(double start, double raw) const = 0;

  bool isTracking() const { return tracking_; }
  double value() const { return value_; }
  // Rebases the reading so that the fingers read `value` now, with `base` as the new base.
  void rebase(double base, double value) {
    base_ = base;
    value_ = value;
  }
  double base() const { return base_; }

 private:
  void finish();

  double resting_;
  double base_ = 0;
  double start_ = 0;
  double value_;
  double velocity_ = 0;
  double lastTime_ = 0;
  bool tracking_ = false;
};
