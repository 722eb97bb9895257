#pragma once

#include "plugins/media/video/H5VideoTipView.h"

// The brightness tip every player shares. It follows the screen's brightness: each change
// shows the tip and its bars (bar i for i up to the brightness in fifteenths).
class H5VideoBrightnessView : public H5VideoTipView {
  OBJC_CLASS(H5VideoBrightnessView, H5VideoTipView);

  static constexpr double kStep = 0.06666666666666667;

  static Ref<H5VideoBrightnessView> sharedView();
  Ref<NSObject> init() override;

 protected:
  double currentValue() const override;
  bool showsBar(int index, double value) const override;
};
