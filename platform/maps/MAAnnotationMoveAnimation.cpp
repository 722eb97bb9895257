/*
 * Holds one move's data and makes sure it ends once. Both cancel and finish return if either flag
 * is set; otherwise they set their own and hand over to end, which drops the callbacks and tells
 * the completion. Because the flag is set first, a cancel or finish called from the completion
 * does nothing.
 */
#include "platform/maps/MAAnnotationMoveAnimation.h"

#include "platform/objc/ClassBuilder.h"

OBJC_IMPLEMENT(MAAnnotationMoveAnimation) {}

void MAAnnotationMoveAnimation::setUp(std::vector<CLLocationCoordinate2D> coordinates,
                                      double duration, std::string name, Completion completion,
                                      Step step) {
  coordinates_ = std::move(coordinates);
  duration_ = duration;
  name_ = std::move(name);
  completion_ = std::move(completion);
  step_ = std::move(step);
}

void MAAnnotationMoveAnimation::cancel() {
  if (cancelled_ || finished_) return;
  cancelled_ = true;
  end(false);
}

void MAAnnotationMoveAnimation::tellStep() {
  if (step_) step_(std::static_pointer_cast<MAAnnotationMoveAnimation>(self()));
}

void MAAnnotationMoveAnimation::finish() {
  if (cancelled_ || finished_) return;
  finished_ = true;
  passedTime_ = duration_;
  end(true);
}

void MAAnnotationMoveAnimation::end(bool finished) {
  // Taken out first: the completion may start the next move on the same annotation.
  Completion completion = std::move(completion_);
  completion_ = nullptr;
  step_ = nullptr;
  if (completion) completion(finished);
}
