// The process's one progress HUD: a ring, open at the top, drawn in the foreground colour on
// a rounded square of the background colour, centred in its container view (the key window
// when none is set). Settings apply at the next show. Main thread only.
#pragma once

#include "platform/uikit/UIView.h"

class UIProgressHUD : public UIView {
  OBJC_CLASS(UIProgressHUD, UIView);

  static constexpr CGFloat kRingRadius = 18;
  static constexpr CGFloat kMargin = 12;

  static Ref<UIProgressHUD> sharedView();
  static void setContainerView(const Ref<UIView>& view);
  static void setMinimumSize(CGSize size);
  static void setRingThickness(CGFloat thickness);
  static void setHUDBackgroundColor(const Ref<UIColor>& color);
  static void setHUDForegroundColor(const Ref<UIColor>& color);
  // Shows it (again) in the container; a second show re-places it.
  static void show();
  static void dismiss();
  static bool isVisible();
  static void resetForTesting();

  CGFloat ringThickness() const { return ringThickness_; }
  const Ref<UIColor>& foregroundColor() const { return foregroundColor_; }
  void drawRect(CGRect rect) override;

 private:
  void place();

  WeakRef<UIView> containerView_;
  CGSize minimumSize_ = {0, 0};
  CGFloat ringThickness_ = 2;
  Ref<UIColor> backgroundColor_;
  Ref<UIColor> foregroundColor_;
};
