/*
 * Recognizes a set number of taps made with a set number of fingers. Each finished tap adds to a
 * count that lasts until reset, while a timer limits the gap between taps; too many fingers, too
 * much movement or too long a gap fails the gesture.
 */
#include "platform/uikit/UITapGestureRecognizer.h"

#include <cmath>

OBJC_IMPLEMENT(UITapGestureRecognizer) {
  builder.method<&UITapGestureRecognizer::numberOfTapsRequired>("numberOfTapsRequired")
      .method<&UITapGestureRecognizer::setNumberOfTapsRequired>("setNumberOfTapsRequired:")
      .method<&UITapGestureRecognizer::numberOfTouchesRequired>("numberOfTouchesRequired")
      .method<&UITapGestureRecognizer::setNumberOfTouchesRequired>("setNumberOfTouchesRequired:");
}

void UITapGestureRecognizer::touchesBegan_withEvent(const UITouchSet&, const Ref<UIEvent>&) {
  cancelTimer();  // the next tap came in time
  // Keeps the highest number seen, since fingers may land in separate events.
  fingers_ = std::max(fingers_, numberOfTouches());
  if (numberOfTouches() > touchesRequired_) setState(UIGestureRecognizerStateFailed);
}

void UITapGestureRecognizer::touchesMoved_withEvent(const UITouchSet& touches,
                                                    const Ref<UIEvent>&) {
  for (const Ref<UITouch>& touch : touches) {
    const CGPoint a = touch->startWindowLocation();
    const CGPoint b = touch->windowLocation();
    // Measures the straight distance from where the touch began, not the length of its path.
    if (std::hypot(b.x - a.x, b.y - a.y) > kMaximumMovement) {
      setState(UIGestureRecognizerStateFailed);
      return;
    }
  }
}

void UITapGestureRecognizer::touchesEnded_withEvent(const UITouchSet& ended, const Ref<UIEvent>&) {
  // The count still includes the touches now ending: with two fingers down and one lifting, 2 > 1
  // waits for the other.
  if (numberOfTouches() > static_cast<long>(ended.size())) return;  // fingers still down
  if (fingers_ != touchesRequired_) {
    setState(UIGestureRecognizerStateFailed);
    return;
  }
  // The next tap counts its fingers afresh, but taps_ carries on: for a double tap the first lift
  // makes it 1 and starts the timer, the second makes it 2 and ends the gesture.
  fingers_ = 0;
  if (++taps_ >= tapsRequired_) {
    setState(UIGestureRecognizerStateEnded);
    return;
  }
  startTimer(kMaximumTapGap, [this] { setState(UIGestureRecognizerStateFailed); });
}

void UITapGestureRecognizer::reset() {
  UIGestureRecognizer::reset();
  taps_ = 0;
  fingers_ = 0;
}
