#include "platform/uikit/UISlider.h"

#include <algorithm>
#include <cmath>

#include "platform/uikit/UITouch.h"

OBJC_IMPLEMENT(UISlider) {
  using S = UISlider;
  builder.scriptVisible()
      .scriptMethod<&S::value>("value")
      .scriptMethod<&S::setValue>("setValue:")
      .scriptMethod<&S::setValue_animated>("setValue:animated:")
      .scriptMethod<&S::minimumValue>("minimumValue")
      .scriptMethod<&S::setMinimumValue>("setMinimumValue:")
      .scriptMethod<&S::maximumValue>("maximumValue")
      .scriptMethod<&S::setMaximumValue>("setMaximumValue:")
      .scriptMethod<&S::isContinuous>("isContinuous")
      .scriptMethod<&S::setContinuous>("setContinuous:");
}

namespace {
// The device's track height.
constexpr double kSliderHeight = 31;
}  // namespace

Ref<UIView> UISlider::initWithFrame(CGRect frame) {
  if (frame.size.height <= 0) frame.size.height = kSliderHeight;
  return UIControl::initWithFrame(frame);
}

void UISlider::setValue(float value) {
  if (std::isnan(value)) return;
  value_ = std::clamp(value, minimum_, maximum_);
}

void UISlider::setMinimumValue(float value) {
  if (!std::isfinite(value)) return;
  minimum_ = value;
  maximum_ = std::max(maximum_, minimum_);
  value_ = std::clamp(value_, minimum_, maximum_);
}

void UISlider::setMaximumValue(float value) {
  if (!std::isfinite(value)) return;
  maximum_ = value;
  minimum_ = std::min(minimum_, maximum_);
  value_ = std::clamp(value_, minimum_, maximum_);
}

bool UISlider::beginTrackingWithTouch_withEvent(const Ref<UITouch>& touch, const Ref<UIEvent>&) {
  changedWhileTracking_ = false;
  follow(touch);
  return true;
}

bool UISlider::continueTrackingWithTouch_withEvent(const Ref<UITouch>& touch, const Ref<UIEvent>&) {
  follow(touch);
  return true;
}

void UISlider::endTrackingWithTouch_withEvent(const Ref<UITouch>& touch,
                                              const Ref<UIEvent>& event) {
  UIControl::endTrackingWithTouch_withEvent(touch, event);
  follow(touch);
  if (!continuous_ && changedWhileTracking_)
    sendActionsForControlEvents(UIControlEventValueChanged);
}

void UISlider::follow(const Ref<UITouch>& touch) {
  const double width = bounds().size.width;
  if (touch == nullptr || !(width > 0)) return;
  const double x = touch->locationInView(std::static_pointer_cast<UIView>(self())).x;
  const double fraction = std::clamp((x - bounds().origin.x) / width, 0.0, 1.0);
  const float value = minimum_ + static_cast<float>(fraction) * (maximum_ - minimum_);
  if (value == value_) return;
  value_ = value;
  changedWhileTracking_ = true;
  if (continuous_) sendActionsForControlEvents(UIControlEventValueChanged);
}
