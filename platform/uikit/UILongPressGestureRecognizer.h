#pragma once

#include "platform/uikit/UIGestureRecognizer.h"

// Continuous: begins once the required fingers have stayed down `minimumPressDuration`
// seconds without moving more than `allowableMovement` points, changes as they move, ends when
// one lifts. Lifting or moving too far before that fails it.
class UILongPressGestureRecognizer : public UIGestureRecognizer {
  OBJC_CLASS(UILongPressGestureRecognizer, UIGestureRecognizer);

  double minimumPressDuration() const { return minimumPressDuration_; }
  // Negative or not finite counts as 0.
  void setMinimumPressDuration(double seconds);
  double allowableMovement() const { return allowableMovement_; }
  void setAllowableMovement(double points);
  long numberOfTouchesRequired() const { return touchesRequired_; }
  void setNumberOfTouchesRequired(long touches) { touchesRequired_ = std::max(touches, 1L); }

 protected:
  void touchesBegan_withEvent(const UITouchSet& touches, const Ref<UIEvent>& event) override;
  void touchesMoved_withEvent(const UITouchSet& touches, const Ref<UIEvent>& event) override;
  void touchesEnded_withEvent(const UITouchSet& touches, const Ref<UIEvent>& event) override;

 private:
  double minimumPressDuration_ = 0.5;
  double allowableMovement_ = 10;
  long touchesRequired_ = 1;
};
