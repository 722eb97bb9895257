/*
 * Declares a progress bar whose state is four plain fields, with setProgress as the one way to
 * change the fill.
 */
#pragma once

#include "platform/uikit/UIView.h"

using UIProgressViewStyle = long;
inline constexpr UIProgressViewStyle UIProgressViewStyleDefault = 0;
inline constexpr UIProgressViewStyle UIProgressViewStyleBar = 1;

// A bar filled to `progress`, always within 0...1 (a NaN counts as 0). Main thread only.
class UIProgressView : public UIView {
  OBJC_CLASS(UIProgressView, UIView);

  Ref<UIView> initWithFrame(CGRect frame) override;
  virtual Ref<UIProgressView> initWithProgressViewStyle(UIProgressViewStyle style);

  UIProgressViewStyle progressViewStyle() const { return style_; }
  void setProgressViewStyle(UIProgressViewStyle style);
  float progress() const { return progress_; }
  void setProgress(float progress);
  // The animated flag is ignored; the value changes at once and gets the same clamping as in
  // setProgress.
  void setProgress_animated(float progress, bool) { setProgress(progress); }
  Ref<UIColor> progressTintColor() const { return progressTint_; }
  void setProgressTintColor(Ref<UIColor> color) { progressTint_ = std::move(color); }
  Ref<UIColor> trackTintColor() const { return trackTint_; }
  void setTrackTintColor(Ref<UIColor> color) { trackTint_ = std::move(color); }

 private:
  UIProgressViewStyle style_ = UIProgressViewStyleDefault;
  float progress_ = 0;
  // Both tints start null, and the getters return that null, so a caller must be ready for no
  // colour.
  Ref<UIColor> progressTint_;
  Ref<UIColor> trackTint_;
};
