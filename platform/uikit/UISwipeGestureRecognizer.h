#pragma once

#include "platform/uikit/UIGestureRecognizer.h"

using UISwipeGestureRecognizerDirection = unsigned long;
inline constexpr UISwipeGestureRecognizerDirection UISwipeGestureRecognizerDirectionRight = 1 << 0;
inline constexpr UISwipeGestureRecognizerDirection UISwipeGestureRecognizerDirectionLeft = 1 << 1;
inline constexpr UISwipeGestureRecognizerDirection UISwipeGestureRecognizerDirectionUp = 1 << 2;
inline constexpr UISwipeGestureRecognizerDirection UISwipeGestureRecognizerDirectionDown = 1 << 3;

// Discrete: recognised once the fingers have travelled `kMinimumDistance` points in one of the
// allowed directions (the dominant axis decides which) within `kMaximumDuration` seconds of
// going down. Lifting before that, or running out of time, fails it.
class UISwipeGestureRecognizer : public UIGestureRecognizer {
  OBJC_CLASS(UISwipeGestureRecognizer, UIGestureRecognizer);

  static constexpr double kMinimumDistance = 50;
  static constexpr double kMaximumDuration = 0.5;

  UISwipeGestureRecognizerDirection direction() const { return direction_; }
  void setDirection(UISwipeGestureRecognizerDirection direction) { direction_ = direction; }
  long numberOfTouchesRequired() const { return touchesRequired_; }
  void setNumberOfTouchesRequired(long touches) { touchesRequired_ = std::max(touches, 1L); }

 protected:
  void touchesBegan_withEvent(const UITouchSet& touches, const Ref<UIEvent>& event) override;
  void touchesMoved_withEvent(const UITouchSet& touches, const Ref<UIEvent>& event) override;
  void touchesEnded_withEvent(const UITouchSet& touches, const Ref<UIEvent>& event) override;
  void reset() override;

 private:
  UISwipeGestureRecognizerDirection direction_ = UISwipeGestureRecognizerDirectionRight;
  long touchesRequired_ = 1;
  CGPoint start_{};
  double startTime_ = 0;
  bool started_ = false;
};
