#include "platform/uikit/UISwitch.h"

OBJC_IMPLEMENT(UISwitch) {
  using S = UISwitch;
  builder.method<&S::isOn>("isOn")
      .method<&S::setOn>("setOn:")
      .method<&S::setOn_animated>("setOn:animated:")
      .method<&S::onTintColor>("onTintColor")
      .method<&S::setOnTintColor>("setOnTintColor:")
      .method<&S::thumbTintColor>("thumbTintColor")
      .method<&S::setThumbTintColor>("setThumbTintColor:");
}

namespace {
constexpr CGSize kSwitchSize{51, 31};
}  // namespace

Ref<UIView> UISwitch::initWithFrame(CGRect frame) {
  return UIControl::initWithFrame({frame.origin, kSwitchSize});
}

void UISwitch::endTrackingWithTouch_withEvent(const Ref<UITouch>& touch,
                                              const Ref<UIEvent>& event) {
  UIControl::endTrackingWithTouch_withEvent(touch, event);
  if (!isTouchInside()) return;
  on_ = !on_;
  sendActionsForControlEvents(UIControlEventValueChanged);
}
