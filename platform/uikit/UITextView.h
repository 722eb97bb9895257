#pragma once

#include <string>

#include "platform/foundation/NSRange.h"
#include "platform/uikit/UILabel.h"

inline constexpr const char* UITextViewTextDidBeginEditingNotification =
    "UITextViewTextDidBeginEditingNotification";
inline constexpr const char* UITextViewTextDidChangeNotification =
    "UITextViewTextDidChangeNotification";
inline constexpr const char* UITextViewTextDidEndEditingNotification =
    "UITextViewTextDidEndEditingNotification";

// A multi-line text input (a plain view here: it does not scroll). Editing works as in the
// text field, except that a newline is text. The placeholder is shown while the text is
// empty. Delegate (weak), each optional: textViewShouldBeginEditing: /
// textViewShouldEndEditing: ("B@:@"), textView:shouldChangeTextInRange:replacementText:
// ("B@:@{_NSRange=QQ}@"), textViewDidBeginEditing: / textViewDidChange: /
// textViewDidEndEditing: ("v@:@"). Main thread only.
class UITextView : public UIView {
  OBJC_CLASS(UITextView, UIView);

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
  bool isEditable() const { return editable_; }
  // Turning editing off ends it.
  void setEditable(bool editable);
  Ref<NSObject> delegate() const { return delegate_.lock(); }
  void setDelegate(const Ref<NSObject>& delegate) { delegate_ = delegate; }
  bool isEditing() const { return editing_; }
  bool hasText() const { return !text_.empty(); }

  void insertText(const std::string& text);
  void deleteBackward();

  bool canBecomeFirstResponder() const override { return editable_; }
  bool becomeFirstResponder() override;
  bool resignFirstResponder() override;
  void touchesEnded_withEvent(const UITouchSet& touches, const Ref<UIEvent>& event) override;

 private:
  bool ask(const char* selector);
  void tell(const char* selector);
  void replace(NSRange range, const std::string& replacement, std::string result);

  std::string text_;
  std::string placeholder_;
  Ref<UIColor> textColor_ = UIColor::blackColor();
  NSTextAlignment textAlignment_ = NSTextAlignmentNatural;
  bool editable_ = true;
  WeakRef<NSObject> delegate_;
  bool editing_ = false;
};
