#include "platform/uikit/UIPinchGestureRecognizer.h"

#include <cmath>

OBJC_IMPLEMENT(UIPinchGestureRecognizer) {
  builder.method<&UIPinchGestureRecognizer::scale>("scale")
      .method<&UIPinchGestureRecognizer::setScale>("setScale:")
      .method<&UIPinchGestureRecognizer::velocity>("velocity");
}

double UIPinchGestureRecognizer::spread() const {
  if (touches().size() < 2) return 0;
  const CGPoint a = touches()[0]->windowLocation();
  const CGPoint b = touches()[1]->windowLocation();
  return std::hypot(b.x - a.x, b.y - a.y);
}

void UIPinchGestureRecognizer::setScale(double scale) {
  if (!std::isfinite(scale) || scale <= 0 || spread() <= 0) return;
  base_ = spread() / scale;
  scale_ = scale;
}

void UIPinchGestureRecognizer::touchesBegan_withEvent(const UITouchSet&,
                                                      const Ref<UIEvent>& event) {
  if (numberOfTouches() > 2) {
    setState(state() == UIGestureRecognizerStatePossible ? UIGestureRecognizerStateFailed
                                                         : UIGestureRecognizerStateEnded);
    return;
  }
  if (numberOfTouches() < 2) return;
  base_ = start_ = spread();
  lastTime_ = event ? event->timestamp() : 0;
}

void UIPinchGestureRecognizer::touchesMoved_withEvent(const UITouchSet&,
                                                      const Ref<UIEvent>& event) {
  if (numberOfTouches() != 2 || base_ <= 0) return;
  const double now = spread();
  const double scale = now / base_;
  const double time = event ? event->timestamp() : lastTime_;
  if (time > lastTime_) velocity_ = (scale - scale_) / (time - lastTime_);
  lastTime_ = time;
  scale_ = scale;
  if (state() != UIGestureRecognizerStatePossible) {
    setState(UIGestureRecognizerStateChanged);
  } else if (std::abs(now - start_) > kHysteresis) {
    setState(UIGestureRecognizerStateBegan);
  }
}

void UIPinchGestureRecognizer::touchesEnded_withEvent(const UITouchSet&, const Ref<UIEvent>&) {
  setState(state() == UIGestureRecognizerStatePossible ? UIGestureRecognizerStateFailed
                                                       : UIGestureRecognizerStateEnded);
}

void UIPinchGestureRecognizer::reset() {
  UIGestureRecognizer::reset();
  base_ = start_ = velocity_ = lastTime_ = 0;
  scale_ = 1;
}
