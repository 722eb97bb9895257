#pragma once

#include "platform/uikit/UIControl.h"
#include "platform/uikit/UIImageView.h"

// A two-image on/off button (play and pause, mute). Its own tap action runs first: it flips
// the state and then tells the value-changed targets, so targets added later see the new state.
class H5SwitchButton : public UIControl {
  OBJC_CLASS(H5SwitchButton, UIControl);

  Ref<UIView> initWithFrame(CGRect frame) override;

  bool isOn() const { return on_; }
  bool isNeedPlay() const { return on_; }
  void setOn(bool on);
  void setOnImage(Ref<UIImage> image);
  void setOffImage(Ref<UIImage> image);
  Ref<UIImageView> imageview();
  void clickSwitch();
  void layoutSubviews() override;

 private:
  bool on_ = false;
  Ref<UIImageView> imageview_;
  Ref<UIImage> onImage_;
  Ref<UIImage> offImage_;
};
