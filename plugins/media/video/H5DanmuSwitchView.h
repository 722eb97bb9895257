#pragma once

#include "platform/uikit/UIControl.h"
#include "platform/uikit/UILabel.h"

// The comment switch of the control bar: a pill-shaped "Barrage" label, green when selected,
// white when not. Its own tap action flips the selection and then tells the value-changed
// targets.
class H5DanmuSwitchView : public UIControl {
  OBJC_CLASS(H5DanmuSwitchView, UIControl);

  Ref<UIView> initWithFrame(CGRect frame) override;
  void setSelected(bool selected) override;
  void clickSwitch();
  void layoutSubviews() override;
  Ref<UILabel> textLabel() const { return textLabel_; }

 private:
  Ref<UILabel> textLabel_;
  CGSize labelSize_{};
};
