/*
 * Turns elapsed time into a fraction of progress and reports the end of an animation. Setters
 * normalise the timing, fractionAt reads it for each sampled instant, and didStop closes the
 * object's life with a single report. Copies share the delegate and completion but keep their own
 * stopped flag.
 */
#include "platform/uikit/CAAnimation.h"

#include <cmath>

#include "platform/objc/MessageSend.h"

OBJC_IMPLEMENT(CAAnimation) {
  builder.method<&CAAnimation::duration>("duration")
      .method<&CAAnimation::setDuration>("setDuration:")
      .method<&CAAnimation::beginTime>("beginTime")
      .method<&CAAnimation::setBeginTime>("setBeginTime:")
      .method<&CAAnimation::timingFunction>("timingFunction")
      .method<&CAAnimation::setTimingFunction>("setTimingFunction:")
      .method<&CAAnimation::isRemovedOnCompletion>("isRemovedOnCompletion")
      .method<&CAAnimation::setRemovedOnCompletion>("setRemovedOnCompletion:")
      .method<&CAAnimation::delegate>("delegate")
      .method<&CAAnimation::setDelegate>("setDelegate:");
}

void CAAnimation::setDuration(double duration) {
  duration_ = std::isfinite(duration) && duration > 0 ? duration : 0;
}

void CAAnimation::setBeginTime(double time) {
  beginTime_ = std::isfinite(time) && time > 0 ? time : 0;
}

// The zero-duration test comes first, so nothing divides by zero and such an animation shows its
// end at once. With 0.25 s, elapsed 0.1 gives t = 0.4, which the timing function may then bend.
double CAAnimation::fractionAt(double elapsed) const {
  if (duration_ <= 0 || elapsed >= duration_) return 1;
  const double t = elapsed > 0 ? elapsed / duration_ : 0;
  return timingFunction_ ? timingFunction_->solve(t) : t;
}

Ref<CAAnimation> CAAnimation::copyAnimation() const {
  auto copy = objc_new<CAAnimation>();
  copyTimingTo(*copy);
  return copy;
}

// stopped_ is left out on purpose of the copy's role: a copy of a stopped animation can still
// report its own end.
void CAAnimation::copyTimingTo(CAAnimation& copy) const {
  copy.duration_ = duration_;
  copy.beginTime_ = beginTime_;
  copy.timingFunction_ = timingFunction_;
  copy.removedOnCompletion_ = removedOnCompletion_;
  copy.delegate_ = delegate_;
  copy.completion_ = completion_;
}

void CAAnimation::didStop(bool finished) {
  if (stopped_) return;
  // Set before the calls below, so a delegate that stops this animation again gets no second
  // report.
  stopped_ = true;
  // Holds the animation through both callbacks, even if one of them drops the last other
  // reference.
  Ref<NSObject> keep = shared_from_this();
  objc_msgSend(delegate_, sel_registerName("animationDidStop:finished:"), keep, finished);
  if (std::function<void(bool)> completion = std::move(completion_)) completion(finished);
}
