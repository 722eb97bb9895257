#pragma once

#include "platform/uikit/UIView.h"

// The download ring: a white arc from the top, clockwise, over `progress` (0..1) of a turn.
class ZVTZProgressView : public UIView {
  OBJC_CLASS(ZVTZProgressView, UIView);

  Ref<NSObject> init() override;
  double progress() const { return progress_; }
  void setProgress(double progress);
  void drawRect(CGRect rect) override;

 private:
  double progress_ = 0;
};
