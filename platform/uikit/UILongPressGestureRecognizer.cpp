/*
 * Recognises a long press from touch counts, distances and a timer. touchesBegan starts the timer
 * once the required fingers are down, and its firing moves the state from possible to began. Later
 * moves report changed and a lift reports ended; an extra finger, a long move or a lift before the
 * timer fires means failure.
 */
#include "platform/uikit/UILongPressGestureRecognizer.h"

#include <cmath>

OBJC_IMPLEMENT(UILongPressGestureRecognizer) {
  builder.method<&UILongPressGestureRecognizer::minimumPressDuration>("minimumPressDuration")
      .method<&UILongPressGestureRecognizer::setMinimumPressDuration>("setMinimumPressDuration:")
      .method<&UILongPressGestureRecognizer::allowableMovement>("allowableMovement")
      .method<&UILongPressGestureRecognizer::setAllowableMovement>("setAllowableMovement:");
}

void UILongPressGestureRecognizer::setMinimumPressDuration(double seconds) {
  // NaN, infinity and negative values become 0, so the press needs no minimum hold.
  minimumPressDuration_ = std::isfinite(seconds) && seconds > 0 ? seconds : 0;
}

void UILongPressGestureRecognizer::setAllowableMovement(double points) {
  allowableMovement_ = std::isfinite(points) && points > 0 ? points : 0;
}

void UILongPressGestureRecognizer::touchesBegan_withEvent(const UITouchSet&, const Ref<UIEvent>&) {
  if (numberOfTouches() > touchesRequired_) {
    // An extra finger fails a press that has not begun but cancels one already reported as begun.
    setState(state() == UIGestureRecognizerStatePossible ? UIGestureRecognizerStateFailed
                                                         : UIGestureRecognizerStateCancelled);
    return;
  }
  // With two fingers required, the first starts nothing and the second starts the timer.
  if (numberOfTouches() < touchesRequired_) return;
  startTimer(minimumPressDuration_, [this] {
    // Checks the state again at firing time, so a gesture that has already failed does not begin.
    if (state() == UIGestureRecognizerStatePossible) setState(UIGestureRecognizerStateBegan);
  });
}

void UILongPressGestureRecognizer::touchesMoved_withEvent(const UITouchSet& touches,
                                                          const Ref<UIEvent>&) {
  if (state() != UIGestureRecognizerStatePossible) {
    setState(UIGestureRecognizerStateChanged);
    return;
  }
  for (const Ref<UITouch>& touch : touches) {
    const CGPoint a = touch->startWindowLocation();
    const CGPoint b = touch->windowLocation();
    // Straight-line distance from where the touch started, not the path length. A shift of 6 by 8
    // points gives 10, which the default limit of 10 still allows.
    if (std::hypot(b.x - a.x, b.y - a.y) > allowableMovement_) {
      setState(UIGestureRecognizerStateFailed);
      return;
    }
  }
}

void UILongPressGestureRecognizer::touchesEnded_withEvent(const UITouchSet&, const Ref<UIEvent>&) {
  setState(state() == UIGestureRecognizerStatePossible ? UIGestureRecognizerStateFailed
                                                       : UIGestureRecognizerStateEnded);
}
