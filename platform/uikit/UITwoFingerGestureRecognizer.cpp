/*
 * Drives the gesture's state from the number of fingers and the measurements a subclass supplies.
 * The second finger down fixes the base and the start; each move turns the raw measure into a
 * value, updates the velocity and then begins or changes the gesture. A lift or a third finger
 * finishes it, and reset puts the readings back to rest.
 */
#include "platform/uikit/UITwoFingerGestureRecognizer.h"

OBJC_IMPLEMENT(UITwoFingerGestureRecognizer) {
  builder.method<&UITwoFingerGestureRecognizer::velocity>("velocity");
}

void UITwoFingerGestureRecognizer::touchesBegan_withEvent(const UITouchSet&,
                                                          const Ref<UIEvent>& event) {
  if (numberOfTouches() > 2) {
    finish();
    return;
  }
  if (numberOfTouches() < 2) return;
  tracking_ = true;
  // A later rebase moves base_ alone; start_ stays where the fingers landed, as hysteresis is
  // counted from there.
  base_ = start_ = measure();
  value_ = resting_;
  lastTime_ = event ? event->timestamp() : 0;
}

void UITwoFingerGestureRecognizer::touchesMoved_withEvent(const UITouchSet&,
                                                          const Ref<UIEvent>& event) {
  if (numberOfTouches() != 2 || !tracking_) return;
  const double raw = measure();
  const double value = valueFor(raw);
  const double time = event ? event->timestamp() : lastTime_;
  // Needs the old value_ and lastTime_, so it precedes their update. From 1.0 to 1.2 in 0.1 s is 2
  // per second; an event without a later time keeps the last velocity and avoids dividing by zero.
  if (time > lastTime_) velocity_ = (value - value_) / (time - lastTime_);
  lastTime_ = time;
  value_ = value;
  if (state() != UIGestureRecognizerStatePossible) {
    setState(UIGestureRecognizerStateChanged);
  } else if (pastHysteresis(start_, raw)) {
    setState(UIGestureRecognizerStateBegan);
  }
}

void UITwoFingerGestureRecognizer::touchesEnded_withEvent(const UITouchSet&, const Ref<UIEvent>&) {
  finish();
}

void UITwoFingerGestureRecognizer::reset() {
  UIGestureRecognizer::reset();
  base_ = start_ = velocity_ = lastTime_ = 0;
  value_ = resting_;
  tracking_ = false;
}

void UITwoFingerGestureRecognizer::finish() {
  setState(state() == UIGestureRecognizerStatePossible ? UIGestureRecognizerStateFailed
                                                       : UIGestureRecognizerStateEnded);
}
