#pragma once

#include "platform/uikit/UIGestureRecognizer.h"

// Continuous: begins when the fingers' centroid has moved more than 10 points from where they
// went down, changes with every move, ends when the last finger lifts. The translation is
// measured from the touch-down point; the velocity (points per second) from the last two
// moves, by the run loop clock, and zero once the fingers have held still for kStillTime.
class UIPanGestureRecognizer : public UIGestureRecognizer {
  OBJC_CLASS(UIPanGestureRecognizer, UIGestureRecognizer);

  static constexpr double kHysteresis = 10;
  static constexpr double kStillTime = 0.1;

  CGPoint translationInView(const Ref<UIView>& view) const;
  void setTranslation_inView(CGPoint translation, const Ref<UIView>& view);
  CGPoint velocityInView(const Ref<UIView>& view) const;
  long minimumNumberOfTouches() const { return minimumTouches_; }
  void setMinimumNumberOfTouches(long touches) { minimumTouches_ = std::max(touches, 1L); }
  long maximumNumberOfTouches() const { return maximumTouches_; }
  void setMaximumNumberOfTouches(long touches) { maximumTouches_ = std::max(touches, 1L); }

 protected:
  void touchesBegan_withEvent(const UITouchSet& touches, const Ref<UIEvent>& event) override;
  void touchesMoved_withEvent(const UITouchSet& touches, const Ref<UIEvent>& event) override;
  void touchesEnded_withEvent(const UITouchSet& touches, const Ref<UIEvent>& event) override;
  void reset() override;
  // The screen-edge pan's start condition; the base accepts every start.
  virtual bool acceptsStart(CGPoint windowPoint) const;

 private:
  // Window-space vectors in the view's space.
  CGPoint vectorInView(CGPoint vector, const Ref<UIView>& view) const;
  CGPoint vectorFromView(CGPoint vector, const Ref<UIView>& view) const;
  void follow(double timestamp);

  long minimumTouches_ = 1;
  long maximumTouches_ = 1'000'000;
  CGPoint origin_{};  // window space
  CGPoint last_{};    // the centroid at the last move
  double lastTime_ = 0;
  CGPoint velocity_{};  // window space, points per second
  bool started_ = false;
};
