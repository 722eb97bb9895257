/*
 * Raises or lowers a bounded value by one step when a touch ends inside the control, the left half
 * lowering and the right half raising it. The setters keep the value between the limits and send
 * nothing; only a step that really changes the value sends the event. The drawing doesn't depend
 * on the value.
 */
#include "platform/uikit/UIStepper.h"

#include <algorithm>
#include <cmath>

#include "platform/graphics/UIGraphics.h"
#include "platform/uikit/UITouch.h"

OBJC_IMPLEMENT(UIStepper) {
  using S = UIStepper;
  builder.scriptVisible()
      .scriptMethod<&S::value>("value")
      .scriptMethod<&S::setValue>("setValue:")
      .scriptMethod<&S::minimumValue>("minimumValue")
      .scriptMethod<&S::setMinimumValue>("setMinimumValue:")
      .scriptMethod<&S::maximumValue>("maximumValue")
      .scriptMethod<&S::setMaximumValue>("setMaximumValue:")
      .scriptMethod<&S::stepValue>("stepValue")
      .scriptMethod<&S::setStepValue>("setStepValue:");
}

// The requested size is ignored; only the origin is used.
Ref<UIView> UIStepper::initWithFrame(CGRect frame) {
  return UIControl::initWithFrame({frame.origin, kSize});
}

void UIStepper::setValue(double value) {
  if (std::isfinite(value)) value_ = std::clamp(value, minimum_, maximum_);
}

void UIStepper::setMinimumValue(double minimum) {
  if (!std::isfinite(minimum)) return;
  minimum_ = minimum;
  // Limits are put in order before the clamp, so a minimum above the maximum moves both the
  // maximum and the value up to it.
  maximum_ = std::max(maximum_, minimum);
  value_ = std::clamp(value_, minimum_, maximum_);
}

void UIStepper::setMaximumValue(double maximum) {
  if (!std::isfinite(maximum)) return;
  maximum_ = maximum;
  minimum_ = std::min(minimum_, maximum);
  value_ = std::clamp(value_, minimum_, maximum_);
}

void UIStepper::setStepValue(double step) {
  // Steps must be positive, so the left half can't end up raising the value.
  if (std::isfinite(step) && step > 0) step_ = step;
}

void UIStepper::stepBy(double delta) {
  double next = value_ + delta;
  // Wrapping lands on the opposite limit and drops the excess: in 0 to 10, 9 plus 3 becomes 0, not
  // 2. Without wrapping, the clamp below gives 10.
  if (wraps_ && next > maximum_) next = minimum_;
  if (wraps_ && next < minimum_) next = maximum_;
  next = std::clamp(next, minimum_, maximum_);
  // At a limit without wrapping, a tap changes nothing and stays silent.
  if (next == value_) return;
  value_ = next;
  sendActionsForControlEvents(UIControlEventValueChanged);
}

void UIStepper::endTrackingWithTouch_withEvent(const Ref<UITouch>& touch,
                                               const Ref<UIEvent>& event) {
  UIControl::endTrackingWithTouch_withEvent(touch, event);
  if (!isTouchInside() || touch == nullptr || !isEnabled()) return;
  CGPoint point = touch->locationInView(std::static_pointer_cast<UIView>(self()));
  stepBy(point.x < bounds().size.width / 2 ? -step_ : step_);
}

// An outlined box split in two, a minus on the left and a plus on the right.
void UIStepper::drawRect(CGRect rect) {
  UIControl::drawRect(rect);
  CGContextRef context = UIGraphicsGetCurrentContext();
  if (context == nullptr) return;
  // The half-point inset keeps the 1-point outline, which straddles its path, inside the bounds.
  const CGRect box = CGRectInset(bounds(), 0.5, 0.5);
  const double w = box.size.width, h = box.size.height, midY = box.origin.y + h / 2;
  CGContextSetRGBFillColor(context, 1, 1, 1, 1);
  CGContextFillRect(context, box);
  CGContextSetRGBStrokeColor(context, 0, 0.48, 1, 1);
  CGContextSetLineWidth(context, 1);
  CGContextStrokeRect(context, box);
  CGContextBeginPath(context);
  CGContextMoveToPoint(context, box.origin.x + w / 2, box.origin.y);
  CGContextAddLineToPoint(context, box.origin.x + w / 2, box.origin.y + h);
  // A 96 by 30 box gives min(24, 30) / 3 = 8, so the minus runs from x = 16 to 32 within the box.
  const double arm = std::min(w / 4, h) / 3;
  const double minusX = box.origin.x + w / 4, plusX = box.origin.x + 3 * w / 4;
  CGContextMoveToPoint(context, minusX - arm, midY);
  CGContextAddLineToPoint(context, minusX + arm, midY);
  CGContextMoveToPoint(context, plusX - arm, midY);
  CGContextAddLineToPoint(context, plusX + arm, midY);
  CGContextMoveToPoint(context, plusX, midY - arm);
  CGContextAddLineToPoint(context, plusX, midY + arm);
  // Width is applied when the path is stroked, so the divider is 2 points wide too, while the
  // outline already drawn stays at 1.
  CGContextSetLineWidth(context, 2);
  CGContextStrokePath(context);
}
