#pragma once

#include "platform/uikit/UIControl.h"

// A value between a minimum and a maximum, chosen by dragging across the track: the finger's
// position along the width maps onto the range. A continuous slider sends the value-changed
// event on every change while the finger moves; otherwise once when it lifts. Setting the
// value in code sends nothing. Main thread only.
class UISlider : public UIControl {
  OBJC_CLASS(UISlider, UIControl);

  Ref<UIView> initWithFrame(CGRect frame) override;

  // Always within [minimumValue, maximumValue]; NaN is refused.
  float value() const { return value_; }
  void setValue(float value);
  void setValue_animated(float value, bool) { setValue(value); }
  float minimumValue() const { return minimum_; }
  // Moves the maximum up (and the value in) when it would fall below the new minimum.
  void setMinimumValue(float value);
  float maximumValue() const { return maximum_; }
  void setMaximumValue(float value);
  bool isContinuous() const { return continuous_; }
  void setContinuous(bool continuous) { continuous_ = continuous; }

  bool beginTrackingWithTouch_withEvent(const Ref<UITouch>& touch,
                                        const Ref<UIEvent>& event) override;
  bool continueTrackingWithTouch_withEvent(const Ref<UITouch>& touch,
                                           const Ref<UIEvent>& event) override;
  void endTrackingWithTouch_withEvent(const Ref<UITouch>& touch,
                                      const Ref<UIEvent>& event) override;

 private:
  void follow(const Ref<UITouch>& touch);

  float value_ = 0;
  float minimum_ = 0;
  float maximum_ = 1;
  bool continuous_ = true;
  bool changedWhileTracking_ = false;
};
