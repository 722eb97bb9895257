/*
 * Adds a key path and end values to the inherited timing, and carries both into the copy that a
 * layer runs.
 */
#include "platform/uikit/CABasicAnimation.h"

OBJC_IMPLEMENT(CABasicAnimation) {
  builder.classMethod<&CABasicAnimation::animationWithKeyPath>("animationWithKeyPath:")
      .method<&CABasicAnimation::setKeyPath>("setKeyPath:");
}

Ref<CABasicAnimation> CABasicAnimation::animationWithKeyPath(const std::string& keyPath) {
  auto animation = objc_new<CABasicAnimation>();
  animation->keyPath_ = keyPath;
  return animation;
}

// The override must yield a CABasicAnimation, because CALayer casts its running copies to that
// type without a check.
Ref<CAAnimation> CABasicAnimation::copyAnimation() const {
  auto copy = objc_new<CABasicAnimation>();
  copyValuesTo(*copy);
  return copy;
}

void CABasicAnimation::copyValuesTo(CABasicAnimation& copy) const {
  copyTimingTo(copy);
  copy.keyPath_ = keyPath_;
  copy.fromValue_ = fromValue_;
  copy.toValue_ = toValue_;
}
