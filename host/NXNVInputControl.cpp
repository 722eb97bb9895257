/*
 * Backs an input item with a real text field: the factory builds and styles the field, and the
 * other methods pass focus and placement on to it.
 */
#include "host/NXNVInputControl.h"

#include "host/NXNativeView.h"
#include "host/NXPluginParamHelper.h"
#include "platform/graphics/UIColorCSS.h"
#include "platform/objc/ClassBuilder.h"

OBJC_IMPLEMENT(NXNVInputControl) {}

Ref<NXNVInputControl> NXNVInputControl::controlWithPosition_style(Json position, Json styles) {
  auto control = objc_new<NXNVInputControl>();
  control->setKind(Kind::input);
  control->setPosition(std::move(position));
  control->slaveView_ = objc_new<UITextField>();
  control->slaveView_->init();
  control->slaveView_->setPlaceholder(
      NXPluginParamHelper::getStringValueInDict_forKey(styles, "placeholder"));
  // An unreadable colour leaves the field's own text colour in place.
  if (auto color = UIColorCSS::colorWithCSS(
          NXPluginParamHelper::getStringValueInDict_forKey(styles, "color"))) {
    control->slaveView_->setTextColor(color);
  }
  // Moved last, because the placeholder and colour above are read from it.
  control->setStyles(std::move(styles));
  return control;
}

bool NXNVInputControl::hasFocus() const {
  return slaveView_->isFirstResponder();
}

void NXNVInputControl::setFocus(bool focus) {
  if (focus) {
    slaveView_->becomeFirstResponder();
  } else {
    slaveView_->resignFirstResponder();
  }
}

void NXNVInputControl::layoutInSize(CGSize size) {
  std::string error;
  const CGRect frame =
      NXNativeView::getValueFromJSRect_withReferenceSize_error(position(), size, &error);
  // If the position cannot be read, the field keeps its previous frame.
  if (error.empty()) slaveView_->setFrame(frame);
}
