#pragma once

#include "platform/uikit/CAShapeLayer.h"
#include "platform/uikit/UIView.h"

// The download ring: a white arc from the top, clockwise, over `progress` (0..1) of a turn,
// drawn by its shape layer (round caps, line width 5, a soft shadow down-right).
class ZVTZProgressView : public UIView {
  OBJC_CLASS(ZVTZProgressView, UIView);

  Ref<NSObject> init() override;
  double progress() const { return progress_; }
  void setProgress(double progress);
  void drawRect(CGRect rect) override;
  Ref<CAShapeLayer> progressLayer() const { return progressLayer_; }

 private:
  double progress_ = 0;
  Ref<CAShapeLayer> progressLayer_;
};
