// Darkens everything outside one rectangle (the editing view) while cropping, so that the
// safe-area margins match the crop grid's mask. Not interactive.
#pragma once

#include "platform/uikit/UIView.h"

class LFSafeAreaMaskView : public UIView {
  OBJC_CLASS(LFSafeAreaMaskView, UIView);

  Ref<UIView> initWithFrame(CGRect frame) override;

  CGRect maskRect() const { return maskRect_; }
  void setMaskRect(CGRect rect);
  bool showsMaskLayer() const { return showsMask_; }
  void setShowMaskLayer(bool show);

  void drawRect(CGRect rect) override;

 private:
  CGRect maskRect_{};
  bool showsMask_ = false;
};
