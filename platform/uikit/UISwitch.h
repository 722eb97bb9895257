#pragma once

#include "platform/uikit/UIControl.h"

// An on/off switch, 51 by 31 points whatever frame it is given. A tap that ends inside flips
// it and sends the value-changed event; setting it in code sends nothing. Main thread only.
class UISwitch : public UIControl {
  OBJC_CLASS(UISwitch, UIControl);

  Ref<UIView> initWithFrame(CGRect frame) override;

  bool isOn() const { return on_; }
  void setOn(bool on) { on_ = on; }
  void setOn_animated(bool on, bool) { on_ = on; }
  Ref<UIColor> onTintColor() const { return onTint_; }
  void setOnTintColor(Ref<UIColor> color) { onTint_ = std::move(color); }
  Ref<UIColor> thumbTintColor() const { return thumbTint_; }
  void setThumbTintColor(Ref<UIColor> color) { thumbTint_ = std::move(color); }

  void endTrackingWithTouch_withEvent(const Ref<UITouch>& touch,
                                      const Ref<UIEvent>& event) override;

 private:
  bool on_ = false;
  Ref<UIColor> onTint_;
  Ref<UIColor> thumbTint_;
};
