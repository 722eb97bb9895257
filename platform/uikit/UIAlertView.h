#pragma once

#include "platform/uikit/UILegacyAlert.h"

using UIAlertViewStyle = long;
inline constexpr UIAlertViewStyle UIAlertViewStyleDefault = 0;
inline constexpr UIAlertViewStyle UIAlertViewStyleSecureTextInput = 1;
inline constexpr UIAlertViewStyle UIAlertViewStylePlainTextInput = 2;
inline constexpr UIAlertViewStyle UIAlertViewStyleLoginAndPasswordInput = 3;

// The device's old alert: the cancel button (when given) is index 0, the other buttons follow
// in order, buttons added later after them. Delegate: alertView:clickedButtonAtIndex:,
// alertView:willDismissWithButtonIndex:, alertView:didDismissWithButtonIndex:, and
// willPresentAlertView: / didPresentAlertView: ("v@:@").
class UIAlertView : public UILegacyAlert {
  OBJC_CLASS(UIAlertView, UILegacyAlert);

  UIAlertView() : UILegacyAlert("alertView", UIAlertControllerStyleAlert) {}

  Ref<UIAlertView> initWithTitle_message_delegate_cancelButtonTitle_otherButtonTitles(
      const std::string& title, const std::string& message, const Ref<NSObject>& delegate,
      const std::string& cancelTitle, const std::vector<std::string>& otherTitles);

  const std::string& message() const { return message_; }
  void setMessage(const std::string& message) { message_ = message; }
  UIAlertViewStyle alertViewStyle() const { return style_; }
  void setAlertViewStyle(UIAlertViewStyle style);
  // The style's text fields (one, or login and password); null otherwise.
  Ref<UITextField> textFieldAtIndex(long index) const;

  void show();

 protected:
  void configure(const Ref<UIAlertController>& controller) override;

 private:
  std::string message_;
  UIAlertViewStyle style_ = UIAlertViewStyleDefault;
  std::vector<Ref<UITextField>> fields_;
};
