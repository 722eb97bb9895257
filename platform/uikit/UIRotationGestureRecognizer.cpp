#include "platform/uikit/UIRotationGestureRecognizer.h"

#include <cmath>
#include <numbers>

OBJC_IMPLEMENT(UIRotationGestureRecognizer) {
  builder.method<&UIRotationGestureRecognizer::rotation>("rotation")
      .method<&UIRotationGestureRecognizer::setRotation>("setRotation:")
      .method<&UIRotationGestureRecognizer::velocity>("velocity");
}

namespace {
// The turn from `from` to `to`, folded into -pi...pi.
double turn(double from, double to) {
  double d = to - from;
  while (d > std::numbers::pi) d -= 2 * std::numbers::pi;
  while (d < -std::numbers::pi) d += 2 * std::numbers::pi;
  return d;
}
}  // namespace

double UIRotationGestureRecognizer::angle() const {
  const CGPoint a = touches()[0]->windowLocation();
  const CGPoint b = touches()[1]->windowLocation();
  return std::atan2(b.y - a.y, b.x - a.x);
}

void UIRotationGestureRecognizer::setRotation(double rotation) {
  if (!std::isfinite(rotation) || !tracking_) return;
  base_ = angle() - rotation;
  rotation_ = rotation;
}

void UIRotationGestureRecognizer::touchesBegan_withEvent(const UITouchSet&,
                                                         const Ref<UIEvent>& event) {
  if (numberOfTouches() > 2) {
    setState(state() == UIGestureRecognizerStatePossible ? UIGestureRecognizerStateFailed
                                                         : UIGestureRecognizerStateEnded);
    return;
  }
  if (numberOfTouches() < 2) return;
  tracking_ = true;
  base_ = start_ = angle();
  lastTime_ = event ? event->timestamp() : 0;
}

void UIRotationGestureRecognizer::touchesMoved_withEvent(const UITouchSet&,
                                                         const Ref<UIEvent>& event) {
  if (numberOfTouches() != 2 || !tracking_) return;
  const double now = angle();
  // Accumulated turn by turn, so a rotation past half a circle keeps counting.
  const double rotation = rotation_ + turn(base_ + rotation_, now);
  const double time = event ? event->timestamp() : lastTime_;
  if (time > lastTime_) velocity_ = (rotation - rotation_) / (time - lastTime_);
  lastTime_ = time;
  rotation_ = rotation;
  if (state() != UIGestureRecognizerStatePossible) {
    setState(UIGestureRecognizerStateChanged);
  } else if (std::abs(turn(start_, now)) > kHysteresis) {
    setState(UIGestureRecognizerStateBegan);
  }
}

void UIRotationGestureRecognizer::touchesEnded_withEvent(const UITouchSet&, const Ref<UIEvent>&) {
  setState(state() == UIGestureRecognizerStatePossible ? UIGestureRecognizerStateFailed
                                                       : UIGestureRecognizerStateEnded);
}

void UIRotationGestureRecognizer::reset() {
  UIGestureRecognizer::reset();
  base_ = start_ = rotation_ = velocity_ = lastTime_ = 0;
  tracking_ = false;
}
