#pragma once

#include <string>

#include "platform/uikit/UIPanGestureRecognizer.h"

// A pan that decides once per gesture, at its first change more than 5 points from the start,
// whether it runs right (1), left (2), up (3) or down (4) (a tie is vertical), and tells its
// target the movement since its previous report. Points are in the attached view's space.
class H5UIDirectionGestureRecognizer : public UIPanGestureRecognizer {
  OBJC_CLASS(H5UIDirectionGestureRecognizer, UIPanGestureRecognizer);

  static constexpr double kDecisionDistance = 5;

  // The target is held weakly and called by the operation's name with the recogniser.
  Ref<UIGestureRecognizer> initWithTarget_action(const Ref<NSObject>& target, SEL action) override;
  void panGesture(const Ref<UIGestureRecognizer>& recognizer);
  void doTargetSelector();

  unsigned long direction() const { return direction_; }
  bool isHorizontal() const { return direction_ == 1 || direction_ == 2; }
  bool isVertical() const { return direction_ == 3 || direction_ == 4; }
  CGPoint beginPressPoint() const { return beginPressPoint_; }
  CGPoint delta() const { return delta_; }
  CGPoint lastMovePoint() const { return lastMovePoint_; }

 private:
  void decide(CGPoint translation, CGPoint at);

  unsigned long direction_ = 0;
  WeakRef<NSObject> directionTarget_;
  std::string directionSelectorString_;
  CGPoint beginPressPoint_{};
  CGPoint delta_{};
  CGPoint lastMovePoint_{};
};
