#pragma once

#include "platform/uikit/UIControl.h"

// A minus/plus pair, 94 by 29 points whatever frame it is given. A tap that ends on the left
// half steps the value down, on the right half up, within minimum...maximum (wrapping when
// `wraps`), and sends the value-changed event when the value moved; setting the value in
// code sends nothing. Main thread only.
class UIStepper : public UIControl {
  OBJC_CLASS(UIStepper, UIControl);

  static constexpr CGSize kSize{94, 29};

  Ref<UIView> initWithFrame(CGRect frame) override;

  double value() const { return value_; }
  // Held within minimum...maximum.
  void setValue(double value);
  double minimumValue() const { return minimum_; }
  // The maximum and value follow a minimum above them.
  void setMinimumValue(double minimum);
  double maximumValue() const { return maximum_; }
  // The minimum and value follow a maximum below them.
  void setMaximumValue(double maximum);
  double stepValue() const { return step_; }
  // Only a positive step is taken.
  void setStepValue(double step);
  bool wraps() const { return wraps_; }
  void setWraps(bool wraps) { wraps_ = wraps; }

  void endTrackingWithTouch_withEvent(const Ref<UITouch>& touch,
                                      const Ref<UIEvent>& event) override;
  void drawRect(CGRect rect) override;

 private:
  void stepBy(double delta);

  double value_ = 0;
  double minimum_ = 0;
  double maximum_ = 100;
  double step_ = 1;
  bool wraps_ = false;
};
