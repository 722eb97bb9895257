#pragma once

#include <string>

#include "platform/foundation/NSRange.h"
#include "platform/uikit/UIControl.h"
#include "platform/uikit/UILabel.h"

inline constexpr const char* UITextFieldTextDidBeginEditingNotification =
    "UITextFieldTextDidBeginEditingNotification";
inline constexpr const char* UITextFieldTextDidChangeNotification =
    "UITextFieldTextDidChangeNotification";
inline constexpr const char* UITextFieldTextDidEndEditingNotification =
    "UITextFieldTextDidEndEditingNotification";

using UITextBorderStyle = long;
inline constexpr UITextBorderStyle UITextBorderStyleNone = 0;
inline constexpr UITextBorderStyle UITextBorderStyleLine = 1;
inline constexpr UITextBorderStyle UITextBorderStyleBezel = 2;
inline constexpr UITextBorderStyle UITextBorderStyleRoundedRect = 3;

// A one-line text input. Tapping it or becomeFirstResponder starts editing; the keyboard
// (insertText:, deleteBackward) appends at the end or deletes the last character, and a
// newline is the return key. The delegate (weak) is asked through the runtime, each optional:
// textFieldShouldBeginEditing: / textFieldShouldEndEditing: / textFieldShouldReturn: ("B@:@"),
// textField:shouldChangeCharactersInRange:replacementString: ("B@:@{_NSRange=QQ}@"), and told
// textFieldDidBeginEditing: / textFieldDidEndEditing: ("v@:@"). Setting `text` in code asks
// and tells nobody, as on the device. Main thread only.
class UITextField : public UIControl {
  OBJC_CLASS(UITextField, UIControl);

  const std::string& text() const { return text_; }
  void setText(const std::string& text) {
    text_ = text;
    setNeedsDisplay();
  }
  const std::string& placeholder() const { return placeholder_; }
  void setPlaceholder(const std::string& placeholder) { placeholder_ = placeholder; }
  Ref<UIColor> textColor() const { return textColor_; }
  void setTextColor(Ref<UIColor> color) {
    textColor_ = color ? std::move(color) : UIColor::blackColor();
  }
  NSTextAlignment textAlignment() const { return textAlignment_; }
  void setTextAlignment(NSTextAlignment alignment);
  UITextBorderStyle borderStyle() const { return borderStyle_; }
  void setBorderStyle(UITextBorderStyle style);
  bool isSecureTextEntry() const { return secure_; }
  void setSecureTextEntry(bool secure) { secure_ = secure; }
  Ref<NSObject> delegate() const { return delegate_.lock(); }
  void setDelegate(const Ref<NSObject>& delegate) { delegate_ = delegate; }
  bool isEditing() const { return editing_; }
  bool hasText() const { return !text_.empty(); }

  // The keyboard.
  void insertText(const std::string& text);
  void deleteBackward();

  bool canBecomeFirstResponder() const override { return isEnabled(); }
  bool becomeFirstResponder() override;
  bool resignFirstResponder() override;
  void touchesEnded_withEvent(const UITouchSet& touches, const Ref<UIEvent>& event) override;

 private:
  bool ask(const char* selector);
  void tell(const char* selector);
  bool replace(NSRange range, const std::string& replacement, std::string result);

  std::string text_;
  std::string placeholder_;
  Ref<UIColor> textColor_ = UIColor::blackColor();
  NSTextAlignment textAlignment_ = NSTextAlignmentNatural;
  UITextBorderStyle borderStyle_ = UITextBorderStyleNone;
  bool secure_ = false;
  WeakRef<NSObject> delegate_;
  bool editing_ = false;
};
