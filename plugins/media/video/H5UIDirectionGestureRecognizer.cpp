/*
 * Stands between the pan recogniser and the caller's target: the base class gets this object and
 * panGesture: as its target and action, and doTargetSelector messages the real target. The start
 * of a pan records the point, a change settles the direction if it is still open and reports the
 * movement, and the last report is followed by clearing the direction. The target should therefore
 * read the direction during its callback.
 */
#include "plugins/media/video/H5UIDirectionGestureRecognizer.h"

#include <cmath>

#include "platform/objc/ClassBuilder.h"
#include "platform/objc/MessageSend.h"
#include "platform/uikit/UIView.h"

OBJC_IMPLEMENT(H5UIDirectionGestureRecognizer) {
  builder.method<&H5UIDirectionGestureRecognizer::panGesture>("panGesture:")
      .method<&H5UIDirectionGestureRecognizer::direction>("direction")
      .method<&H5UIDirectionGestureRecognizer::isHorizontal>("isHorizontal")
      .method<&H5UIDirectionGestureRecognizer::isVertical>("isVertical")
      .method<&H5UIDirectionGestureRecognizer::beginPressPoint>("beginPressPoint")
      .method<&H5UIDirectionGestureRecognizer::delta>("delta")
      .method<&H5UIDirectionGestureRecognizer::lastMovePoint>("lastMovePoint");
}

Ref<UIGestureRecognizer> H5UIDirectionGestureRecognizer::initWithTarget_action(
    const Ref<NSObject>& target, SEL action) {
  Ref<UIGestureRecognizer> self = UIPanGestureRecognizer::initWithTarget_action(
      std::static_pointer_cast<NSObject>(shared_from_this()), sel_registerName("panGesture:"));
  directionTarget_ = target;
  directionSelectorString_ = action == nullptr ? "" : sel_getName(action);
  return self;
}

void H5UIDirectionGestureRecognizer::doTargetSelector() {
  const Ref<NSObject> target = directionTarget_.lock();
  if (target == nullptr || directionSelectorString_.empty()) return;
  SEL sel = sel_registerName(directionSelectorString_.c_str());
  // A target that has gone or lacks the operation is skipped, and tracking goes on without it.
  if (!target->respondsToSelector(sel)) return;
  objc_msgSend<void>(target, sel,
                     std::static_pointer_cast<UIGestureRecognizer>(shared_from_this()));
}

void H5UIDirectionGestureRecognizer::decide(CGPoint translation, CGPoint at) {
  // Once decided, the direction holds until the gesture ends, so a swipe that curves keeps its
  // first axis.
  if (direction_ != 0) return;
  if (std::fabs(translation.x) <= kDecisionDistance &&
      std::fabs(translation.y) <= kDecisionDistance) {
    return;
  }
  // The y axis grows downwards: (6, -3) gives 1, (3, -8) gives 3 and the tie (6, 6) gives 4.
  if (std::fabs(translation.x) > std::fabs(translation.y)) {
    direction_ = translation.x > 0 ? 1 : 2;
  } else {
    direction_ = translation.y > 0 ? 4 : 3;
  }
  // Makes the deciding report's delta zero, so the distance spent on reaching the threshold does
  // not arrive as a jump.
  lastMovePoint_ = at;
}

// The start also marks the last report's point, so a gesture that ends undecided measures
// its movement from where it began rather than from an earlier gesture's last point.
void H5UIDirectionGestureRecognizer::panGesture(const Ref<UIGestureRecognizer>&) {
  const Ref<UIView> attached = view();
  const CGPoint at = locationInView(attached);
  if (state() == UIGestureRecognizerStateBegan) {
    beginPressPoint_ = lastMovePoint_ = at;
    doTargetSelector();
    return;
  }
  if (state() == UIGestureRecognizerStateChanged) {
    decide(translationInView(attached), at);
    delta_ = {at.x - lastMovePoint_.x, at.y - lastMovePoint_.y};
    lastMovePoint_ = at;
    doTargetSelector();
    return;
  }
  // States other than began and changed end up here. The direction is cleared after the report, so
  // the target can still tell which way the gesture ran.
  delta_ = {at.x - lastMovePoint_.x, at.y - lastMovePoint_.y};
  doTargetSelector();
  direction_ = 0;
}
