/*
 * Flips an on/off flag when tracking ends inside the control and then reports the change, at a
 * size fixed on creation.
 */
#include "platform/uikit/UISwitch.h"

OBJC_IMPLEMENT(UISwitch) {
  using S = UISwitch;
  builder.scriptVisible()
      .scriptMethod<&S::isOn>("isOn")
      .scriptMethod<&S::setOn>("setOn:")
      .scriptMethod<&S::setOn_animated>("setOn:animated:")
      .scriptMethod<&S::onTintColor>("onTintColor")
      .scriptMethod<&S::setOnTintColor>("setOnTintColor:")
      .scriptMethod<&S::thumbTintColor>("thumbTintColor")
      .scriptMethod<&S::setThumbTintColor>("setThumbTintColor:");
}

namespace {
constexpr CGSize kSwitchSize{51, 31};
}  // namespace

Ref<UIView> UISwitch::initWithFrame(CGRect frame) {
  // Only the origin of the frame is used: 200 by 80 at 10, 10 becomes 51 by 31 at 10, 10.
  return UIControl::initWithFrame({frame.origin, kSwitchSize});
}

void UISwitch::endTrackingWithTouch_withEvent(const Ref<UITouch>& touch,
                                              const Ref<UIEvent>& event) {
  UIControl::endTrackingWithTouch_withEvent(touch, event);
  if (!isTouchInside()) return;
  // Flipped before the action goes out, so a handler that reads isOn gets the new state.
  on_ = !on_;
  sendActionsForControlEvents(UIControlEventValueChanged);
}
