/*
 * Follows the centroid of the fingers in window space and drives the gesture's state from it.
 * touchesBegan sets origin_, moves update last_ and velocity_ through follow(), and the last lift
 * ends or fails the gesture. The translation is not stored: it is last_ minus origin_, so code
 * that must keep or set it shifts origin_. Conversion to a view's space happens only when a caller
 * asks.
 */
#include "platform/uikit/UIPanGestureRecognizer.h"

#include <cmath>

#include "platform/uikit/UIWindow.h"

OBJC_IMPLEMENT(UIPanGestureRecognizer) {
  builder.method<&UIPanGestureRecognizer::translationInView>("translationInView:")
      .method<&UIPanGestureRecognizer::setTranslation_inView>("setTranslation:inView:")
      .method<&UIPanGestureRecognizer::velocityInView>("velocityInView:")
      .method<&UIPanGestureRecognizer::minimumNumberOfTouches>("minimumNumberOfTouches")
      .method<&UIPanGestureRecognizer::setMinimumNumberOfTouches>("setMinimumNumberOfTouches:")
      .method<&UIPanGestureRecognizer::maximumNumberOfTouches>("maximumNumberOfTouches")
      .method<&UIPanGestureRecognizer::setMaximumNumberOfTouches>("setMaximumNumberOfTouches:");
}

CGPoint UIPanGestureRecognizer::vectorInView(CGPoint vector, const Ref<UIView>& view) const {
  // Without a touch there is no window to convert through, so the vector comes back in window
  // space.
  if (view == nullptr || touches().empty()) return vector;
  Ref<UIWindow> window = touches().front()->window();
  // Converting both ends and subtracting removes the view's position. For a view at (100, 50), the
  // vector (20, 0) gives (-100, -50) and (-80, -50), and the difference is (20, 0) again.
  const CGPoint a = view->convertPoint_fromView({0, 0}, window);
  const CGPoint b = view->convertPoint_fromView(vector, window);
  return {b.x - a.x, b.y - a.y};
}

CGPoint UIPanGestureRecognizer::vectorFromView(CGPoint vector, const Ref<UIView>& view) const {
  if (view == nullptr || touches().empty()) return vector;
  Ref<UIWindow> window = touches().front()->window();
  const CGPoint a = view->convertPoint_toView({0, 0}, window);
  const CGPoint b = view->convertPoint_toView(vector, window);
  return {b.x - a.x, b.y - a.y};
}

CGPoint UIPanGestureRecognizer::translationInView(const Ref<UIView>& view) const {
  return vectorInView({last_.x - origin_.x, last_.y - origin_.y}, view);
}

void UIPanGestureRecognizer::setTranslation_inView(CGPoint translation, const Ref<UIView>& view) {
  const CGPoint t = vectorFromView(translation, view);
  // Solves last_ minus origin_ = t for the origin: with last_ at (150, 80), a translation of (10,
  // 0) puts the origin at (140, 80), and later moves add to that.
  origin_ = {last_.x - t.x, last_.y - t.y};
}

CGPoint UIPanGestureRecognizer::velocityInView(const Ref<UIView>& view) const {
  return vectorInView(velocity_, view);
}

bool UIPanGestureRecognizer::acceptsStart(CGPoint) const {
  return true;
}

void UIPanGestureRecognizer::touchesBegan_withEvent(const UITouchSet& touches,
                                                    const Ref<UIEvent>& event) {
  const CGPoint now = centroid(this->touches());
  // Only the first touch-down of a gesture sets the origin; later fingers take the path below.
  if (!started_) {
    started_ = true;
    if (!acceptsStart(now)) {
      setState(UIGestureRecognizerStateFailed);
      return;
    }
    origin_ = last_ = now;
    lastTime_ = event ? event->timestamp() : 0;
    return;
  }
  // Another finger moves the centroid; the translation must not jump.
  origin_ = {origin_.x + now.x - last_.x, origin_.y + now.y - last_.y};
  // Must come after the origin's shift, which needs the old value. With origin 100, last 120 and a
  // new centroid of 170, the origin becomes 150 and the translation stays 20.
  last_ = now;
  (void)touches;
}

void UIPanGestureRecognizer::follow(double timestamp) {
  const CGPoint now = centroid(touches());
  const double dt = timestamp - lastTime_;
  // Two moves with the same timestamp would divide by zero; the earlier velocity is kept instead.
  if (dt > 0) velocity_ = {(now.x - last_.x) / dt, (now.y - last_.y) / dt};
  last_ = now;
  lastTime_ = timestamp;
}

void UIPanGestureRecognizer::touchesMoved_withEvent(const UITouchSet&, const Ref<UIEvent>& event) {
  // Without an event the time does not advance, so the position is updated and the velocity is
  // left as it was.
  follow(event ? event->timestamp() : lastTime_);
  const long count = numberOfTouches();
  if (state() == UIGestureRecognizerStatePossible) {
    const double moved = std::hypot(last_.x - origin_.x, last_.y - origin_.y);
    // A move of (6, 8) is exactly 10 and does not begin the gesture yet. The finger limits matter
    // only here; once begun, a change in their number does not stop it.
    if (moved > kHysteresis && count >= minimumTouches_ && count <= maximumTouches_) {
      setState(UIGestureRecognizerStateBegan);
    }
    return;
  }
  setState(UIGestureRecognizerStateChanged);
}

void UIPanGestureRecognizer::touchesEnded_withEvent(const UITouchSet& ended,
                                                    const Ref<UIEvent>& event) {
  // The count still includes the fingers being lifted, so a larger count means some finger stays
  // down and the gesture goes on.
  if (numberOfTouches() > static_cast<long>(ended.size())) return;
  // Moves alone measure the velocity: a finger held still and then lifted must not fling.
  if (event != nullptr && event->timestamp() - lastTime_ > kStillTime) velocity_ = {};
  // A gesture that never began, such as a plain tap, fails rather than ends.
  setState(state() == UIGestureRecognizerStatePossible ? UIGestureRecognizerStateFailed
                                                       : UIGestureRecognizerStateEnded);
}

void UIPanGestureRecognizer::reset() {
  UIGestureRecognizer::reset();
  origin_ = last_ = velocity_ = {};
  lastTime_ = 0;
  started_ = false;
}
