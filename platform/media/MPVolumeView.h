#pragma once

#include "platform/uikit/UIView.h"

// The system volume view: it holds one MPVolumeSlider, which controls the output volume.
class MPVolumeView : public UIView {
  OBJC_CLASS(MPVolumeView, UIView);

  Ref<UIView> initWithFrame(CGRect frame) override;
};
