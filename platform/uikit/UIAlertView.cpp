/*
 * Keeps an old-style alert's message, style and text fields, and copies the message and fields
 * into a UIAlertController in configure. The title, the delegate and the buttons go through the
 * base class's methods. show puts the presentation between two messages to the delegate.
 */
#include "platform/uikit/UIAlertView.h"

OBJC_IMPLEMENT(UIAlertView) {
  builder.method<&UIAlertView::message>("message")
      .method<&UIAlertView::setMessage>("setMessage:")
      .method<&UIAlertView::alertViewStyle>("alertViewStyle")
      .method<&UIAlertView::setAlertViewStyle>("setAlertViewStyle:")
      .method<&UIAlertView::textFieldAtIndex>("textFieldAtIndex:")
      .method<&UIAlertView::show>("show");
}

Ref<UIAlertView> UIAlertView::initWithTitle_message_delegate_cancelButtonTitle_otherButtonTitles(
    const std::string& title, const std::string& message, const Ref<NSObject>& delegate,
    const std::string& cancelTitle, const std::vector<std::string>& otherTitles) {
  setTitle(title);
  message_ = message;
  setDelegate(delegate);
  // The cancel button goes in first to get the lowest index. On a new alert, "No" with "A" and "B"
  // gives 0, 1 and 2; with an empty cancel title, "A" is 0 and no cancel index is set.
  if (!cancelTitle.empty()) setCancelButtonIndex(addButtonWithTitle(cancelTitle));
  for (const std::string& other : otherTitles) addButtonWithTitle(other);
  return std::static_pointer_cast<UIAlertView>(shared_from_this());
}

void UIAlertView::setAlertViewStyle(UIAlertViewStyle style) {
  if (style < UIAlertViewStyleDefault || style > UIAlertViewStyleLoginAndPasswordInput) return;
  style_ = style;
  // Each accepted style makes new fields, even when the style is unchanged, so fields fetched
  // earlier no longer belong to the alert.
  fields_.clear();
  const int count = style == UIAlertViewStyleDefault                 ? 0
                    : style == UIAlertViewStyleLoginAndPasswordInput ? 2
                                                                     : 1;
  for (int i = 0; i < count; ++i) fields_.push_back(objc_new<UITextField>());
  if (style == UIAlertViewStyleSecureTextInput) fields_[0]->setSecureTextEntry(true);
  // Field 0 takes the login in plain text and field 1 the password.
  if (style == UIAlertViewStyleLoginAndPasswordInput) fields_[1]->setSecureTextEntry(true);
}

Ref<UITextField> UIAlertView::textFieldAtIndex(long index) const {
  return index >= 0 && index < static_cast<long>(fields_.size())
             ? fields_[static_cast<std::size_t>(index)]
             : nullptr;
}

void UIAlertView::configure(const Ref<UIAlertController>& controller) {
  controller->setMessage(message_);
  for (const Ref<UITextField>& field : fields_) controller->addTextField(field);
}

void UIAlertView::show() {
  // An alert already showing ignores the call, so the delegate is not told twice.
  if (isVisible()) return;
  tell("willPresentAlertView:");
  present();
  tell("didPresentAlertView:");
}
