#pragma once

#include "platform/uikit/UIGestureRecognizer.h"

// Discrete: recognised when the required number of taps (each with the required number of
// fingers, none moving more than 10 points) ends, each tap starting within 0.35 s of the last
// one's end. Fails otherwise.
class UITapGestureRecognizer : public UIGestureRecognizer {
  OBJC_CLASS(UITapGestureRecognizer, UIGestureRecognizer);

  static constexpr double kMaximumMovement = 10;
  static constexpr double kMaximumTapGap = 0.35;

  long numberOfTapsRequired() const { return tapsRequired_; }
  // At least 1.
  void setNumberOfTapsRequired(long taps) { tapsRequired_ = std::max(taps, 1L); }
  long numberOfTouchesRequired() const { return touchesRequired_; }
  void setNumberOfTouchesRequired(long touches) { touchesRequired_ = std::max(touches, 1L); }

 protected:
  void touchesBegan_withEvent(const UITouchSet& touches, const Ref<UIEvent>& event) override;
  void touchesMoved_withEvent(const UITouchSet& touches, const Ref<UIEvent>& event) override;
  void touchesEnded_withEvent(const UITouchSet& touches, const Ref<UIEvent>& event) override;
  void reset() override;

 private:
  long tapsRequired_ = 1;
  long touchesRequired_ = 1;
  long taps_ = 0;
  long fingers_ = 0;
};
