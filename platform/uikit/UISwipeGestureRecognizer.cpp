/*
 * Decides a swipe from the centroid of the touches: the began handler sets an origin and starts
 * one timer, and the moved handler compares each new centroid with that origin until the gesture
 * is recognised or failed.
 */
#include "platform/uikit/UISwipeGestureRecognizer.h"

#include <cmath>

OBJC_IMPLEMENT(UISwipeGestureRecognizer) {
  builder.method<&UISwipeGestureRecognizer::direction>("direction")
      .method<&UISwipeGestureRecognizer::setDirection>("setDirection:")
      .method<&UISwipeGestureRecognizer::numberOfTouchesRequired>("numberOfTouchesRequired")
      .method<&UISwipeGestureRecognizer::setNumberOfTouchesRequired>("setNumberOfTouchesRequired:");
}

void UISwipeGestureRecognizer::touchesBegan_withEvent(const UITouchSet&,
                                                      const Ref<UIEvent>& event) {
  if (numberOfTouches() > touchesRequired_) {
    setState(UIGestureRecognizerStateFailed);
    return;
  }
  // The origin is taken again for each landing, since another finger shifts the centroid without
  // any travel; the timer below still runs from the first.
  start_ = centroid(touches());
  if (started_) return;
  started_ = true;
  startTime_ = event ? event->timestamp() : 0;
  startTimer(kMaximumDuration, [this] { setState(UIGestureRecognizerStateFailed); });
}

void UISwipeGestureRecognizer::touchesMoved_withEvent(const UITouchSet&, const Ref<UIEvent>&) {
  if (numberOfTouches() != touchesRequired_) return;
  const CGPoint now = centroid(touches());
  const double dx = now.x - start_.x;
  const double dy = now.y - start_.y;
  // A tie between the axes goes to the horizontal. With dx 60 and dy -20 the move is Right; with
  // 30 and 40 neither axis reaches 50 and the wait goes on.
  UISwipeGestureRecognizerDirection moved = 0;
  if (std::abs(dx) >= std::abs(dy) && std::abs(dx) >= kMinimumDistance) {
    moved = dx > 0 ? UISwipeGestureRecognizerDirectionRight : UISwipeGestureRecognizerDirectionLeft;
  } else if (std::abs(dy) > std::abs(dx) && std::abs(dy) >= kMinimumDistance) {
    moved = dy > 0 ? UISwipeGestureRecognizerDirectionDown : UISwipeGestureRecognizerDirectionUp;
  }
  if (moved == 0) return;
  setState((moved & direction_) != 0 ? UIGestureRecognizerStateEnded
                                     : UIGestureRecognizerStateFailed);
}

void UISwipeGestureRecognizer::touchesEnded_withEvent(const UITouchSet&, const Ref<UIEvent>&) {
  setState(UIGestureRecognizerStateFailed);
}

void UISwipeGestureRecognizer::reset() {
  UIGestureRecognizer::reset();
  // Lets the next sequence of touches start its own timer.
  started_ = false;
}
