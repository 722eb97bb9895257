#pragma once

#include "platform/uikit/UIView.h"

using UIActivityIndicatorViewStyle = long;
inline constexpr UIActivityIndicatorViewStyle UIActivityIndicatorViewStyleWhiteLarge = 0;
inline constexpr UIActivityIndicatorViewStyle UIActivityIndicatorViewStyleWhite = 1;
inline constexpr UIActivityIndicatorViewStyle UIActivityIndicatorViewStyleGray = 2;
inline constexpr UIActivityIndicatorViewStyle UIActivityIndicatorViewStyleMedium = 100;
inline constexpr UIActivityIndicatorViewStyle UIActivityIndicatorViewStyleLarge = 101;

// A spinner. Stopped, it hides itself when hidesWhenStopped is on (the default). Its size
// follows the style: 37 points square for the large styles, 20 otherwise. Main thread only.
class UIActivityIndicatorView : public UIView {
  OBJC_CLASS(UIActivityIndicatorView, UIView);

  Ref<UIView> initWithFrame(CGRect frame) override;
  virtual Ref<UIActivityIndicatorView> initWithActivityIndicatorStyle(
      UIActivityIndicatorViewStyle style);

  UIActivityIndicatorViewStyle activityIndicatorViewStyle() const { return style_; }
  // Unknown styles are refused.
  void setActivityIndicatorViewStyle(UIActivityIndicatorViewStyle style);
  void startAnimating();
  void stopAnimating();
  bool isAnimating() const { return animating_; }
  bool hidesWhenStopped() const { return hidesWhenStopped_; }
  void setHidesWhenStopped(bool hides);
  Ref<UIColor> color() const { return color_; }
  void setColor(Ref<UIColor> color) { color_ = std::move(color); }

 private:
  UIActivityIndicatorViewStyle style_ = UIActivityIndicatorViewStyleMedium;
  bool animating_ = false;
  bool hidesWhenStopped_ = true;
  Ref<UIColor> color_;
};
