/*
 * Keeps a progress value, a style and two tints for a bar. The setters filter their input, so a
 * bad value from native code or a script is clamped or dropped before it is stored.
 */
#include "platform/uikit/UIProgressView.h"

#include <algorithm>
#include <cmath>

OBJC_IMPLEMENT(UIProgressView) {
  using P = UIProgressView;
  builder.scriptVisible()
      .scriptMethod<&P::initWithProgressViewStyle>("initWithProgressViewStyle:")
      .scriptMethod<&P::progressViewStyle>("progressViewStyle")
      .scriptMethod<&P::setProgressViewStyle>("setProgressViewStyle:")
      .scriptMethod<&P::progress>("progress")
      .scriptMethod<&P::setProgress>("setProgress:")
      .scriptMethod<&P::setProgress_animated>("setProgress:animated:")
      .scriptMethod<&P::progressTintColor>("progressTintColor")
      .scriptMethod<&P::setProgressTintColor>("setProgressTintColor:")
      .scriptMethod<&P::trackTintColor>("trackTintColor")
      .scriptMethod<&P::setTrackTintColor>("setTrackTintColor:");
}

namespace {
// The device's bar height, for a frame that gives none.
constexpr double kBarHeight = 4;
}  // namespace

Ref<UIView> UIProgressView::initWithFrame(CGRect frame) {
  // Only the height is filled in; initWithProgressViewStyle passes CGRectZero and so ends up 0
  // wide and 4 high.
  if (frame.size.height <= 0) frame.size.height = kBarHeight;
  return UIView::initWithFrame(frame);
}

Ref<UIProgressView> UIProgressView::initWithProgressViewStyle(UIProgressViewStyle style) {
  initWithFrame(CGRectZero);
  setProgressViewStyle(style);
  return std::static_pointer_cast<UIProgressView>(self());
}

void UIProgressView::setProgressViewStyle(UIProgressViewStyle style) {
  // Any other number leaves the previous style in place.
  if (style == UIProgressViewStyleDefault || style == UIProgressViewStyleBar) style_ = style;
}

void UIProgressView::setProgress(float progress) {
  // NaN is tested first because std::clamp would hand it back unchanged; 1.7 becomes 1 and -0.2
  // becomes 0.
  progress_ = std::isnan(progress) ? 0 : std::clamp(progress, 0.0F, 1.0F);
}
