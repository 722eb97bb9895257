#pragma once

#include "platform/objc/KeyValueObservers.h"
#include "platform/uikit/UISlider.h"
#include "plugins/media/video/H5VideoTipView.h"

// The volume tip every player shares. A new value moves the slider of its hidden system volume
// view (and so the output volume), shows the tip and its bars (bar i for i < value x 16).
class H5VideoVolumeView : public H5VideoTipView {
  OBJC_CLASS(H5VideoVolumeView, H5VideoTipView);

  static Ref<H5VideoVolumeView> sharedView();
  Ref<NSObject> init() override;

  double volume() const { return volume_; }
  // Observed by the view itself as "volume".
  void setVolume(double volume);
  Ref<UIView> volumeView() const { return volumeView_; }
  // The first subview of the volume view whose class is "MPVolumeSlider"; null without one.
  Ref<UISlider> volumeViewSlider() const { return volumeViewSlider_; }

 protected:
  double currentValue() const override { return volume_; }
  bool showsBar(int index, double value) const override;

 private:
  void volumeChanged(double volume);

  double volume_ = 0;
  Ref<UIView> volumeView_;
  Ref<UISlider> volumeViewSlider_;
  KeyValueObservers observers_;
};
