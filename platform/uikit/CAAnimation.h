#pragma once

#include <functional>

#include "platform/uikit/CAMediaTimingFunction.h"
#include "platform/uikit/CAValue.h"

// An animation's timing: it starts at `beginTime` on the run loop clock (0: when added to a
// layer), lasts `duration` seconds and maps elapsed time through its timing function. A layer
// copies the animation it is given, so later changes to this object do not reach it.
class CAAnimation : public NSObject {
  OBJC_CLASS(CAAnimation, NSObject);

  double duration() const { return duration_; }
  // Negative or not finite counts as 0.
  void setDuration(double duration);
  double beginTime() const { return beginTime_; }
  void setBeginTime(double time);
  Ref<CAMediaTimingFunction> timingFunction() const { return timingFunction_; }
  void setTimingFunction(Ref<CAMediaTimingFunction> function) {
    timingFunction_ = std::move(function);
  }
  bool isRemovedOnCompletion() const { return removedOnCompletion_; }
  void setRemovedOnCompletion(bool removed) { removedOnCompletion_ = removed; }
  // Told animationDidStop:finished: ("v@:@B") through the runtime, held strongly as on the
  // device. `completion` is the native twin; both run once, on the main thread.
  Ref<NSObject> delegate() const { return delegate_; }
  void setDelegate(Ref<NSObject> delegate) { delegate_ = std::move(delegate); }
  void setCompletion(std::function<void(bool)> completion) { completion_ = std::move(completion); }

  // The fraction of the change shown `elapsed` seconds after the start (clamped to the
  // duration; 1 from the end on).
  virtual double fractionAt(double elapsed) const;
  virtual Ref<CAAnimation> copyAnimation() const;
  // Tells the delegate and the completion, once.
  void didStop(bool finished);

 protected:
  void copyTimingTo(CAAnimation& copy) const;

 private:
  double duration_ = 0.25;
  double beginTime_ = 0;
  Ref<CAMediaTimingFunction> timingFunction_;
  bool removedOnCompletion_ = true;
  Ref<NSObject> delegate_;
  std::function<void(bool)> completion_;
  bool stopped_ = false;
};
