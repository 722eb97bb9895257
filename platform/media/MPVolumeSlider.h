#pragma once

#include "platform/uikit/UISlider.h"

// The slider inside the system volume view: its value is the system output volume. Setting
// it (through the runtime's "setValue:", as the system's own slider is reached) or dragging
// it moves the output volume; callers find it by its class name among the volume view's
// subviews.
class MPVolumeSlider : public UISlider {
  OBJC_CLASS(MPVolumeSlider, UISlider);

  Ref<UIView> initWithFrame(CGRect frame) override;
  void setOutputValue(float value);
};
