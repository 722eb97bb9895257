/*
 * Runs a text field's editing session: a tap or a direct call makes it first responder, keyboard
 * input then changes the text, and resigning ends the session. The delegate is asked before a step
 * takes effect; afterwards the delegate or the control's targets, and then the notification
 * centre, hear of it. Both keyboard methods depend on editing_, which is set only between a
 * successful become and a successful resign, and both send text changes through replace.
 */
#include "platform/uikit/UITextField.h"

#include "platform/foundation/NSNotificationCenter.h"
#include "platform/objc/MessageSend.h"
#include "platform/uikit/UIEvent.h"
#include "platform/uikit/UITextEditing.h"

OBJC_IMPLEMENT(UITextField) {
  builder.method<&UITextField::text>("text")
      .method<&UITextField::setText>("setText:")
      .method<&UITextField::placeholder>("placeholder")
      .method<&UITextField::setPlaceholder>("setPlaceholder:")
      .method<&UITextField::textColor>("textColor")
      .method<&UITextField::setTextColor>("setTextColor:")
      .method<&UITextField::textAlignment>("textAlignment")
      .method<&UITextField::setTextAlignment>("setTextAlignment:")
      .method<&UITextField::borderStyle>("borderStyle")
      .method<&UITextField::setBorderStyle>("setBorderStyle:")
      .method<&UITextField::isSecureTextEntry>("isSecureTextEntry")
      .method<&UITextField::setSecureTextEntry>("setSecureTextEntry:")
      .method<&UITextField::delegate>("delegate")
      .method<&UITextField::setDelegate>("setDelegate:")
      .method<&UITextField::isEditing>("isEditing")
      .method<&UITextField::hasText>("hasText")
      .method<&UITextField::insertText>("insertText:")
      .method<&UITextField::deleteBackward>("deleteBackward")
      .method<&UITextField::canBecomeFirstResponder>("canBecomeFirstResponder")
      .method<&UITextField::becomeFirstResponder>("becomeFirstResponder")
      .method<&UITextField::resignFirstResponder>("resignFirstResponder");
}

void UITextField::setTextAlignment(NSTextAlignment alignment) {
  // A value outside the known range is ignored and the old alignment stays.
  if (alignment >= NSTextAlignmentLeft && alignment <= NSTextAlignmentNatural) {
    textAlignment_ = alignment;
  }
}

void UITextField::setBorderStyle(UITextBorderStyle style) {
  if (style >= UITextBorderStyleNone && style <= UITextBorderStyleRoundedRect) borderStyle_ = style;
}

bool UITextField::ask(const char* selector) {
  return UITextEditing::delegateAllows(delegate(), selector, shared_from_this());
}

void UITextField::tell(const char* selector) {
  UITextEditing::tellDelegate(delegate(), selector, shared_from_this());
}

bool UITextField::becomeFirstResponder() {
  // Already being first responder counts as success and repeats no question or notice.
  if (isFirstResponder()) return true;
  if (!canBecomeFirstResponder() || !ask("textFieldShouldBeginEditing:")) return false;
  // The base class can still refuse after the delegate has agreed, so nothing is announced before
  // this succeeds.
  if (!UIControl::becomeFirstResponder()) return false;
  // A handler below may drop the last outside reference to the field; this one keeps it alive
  // until the method returns.
  Ref<NSObject> keep = shared_from_this();
  // Set before the notices so that handlers reading isEditing see the new state.
  editing_ = true;
  tell("textFieldDidBeginEditing:");
  sendActionsForControlEvents(UIControlEventEditingDidBegin);
  NSNotificationCenter::defaultCenter().postNotificationName(
      UITextFieldTextDidBeginEditingNotification, keep);
  return true;
}

bool UITextField::resignFirstResponder() {
  if (!isFirstResponder()) return true;
  // A delegate that answers NO leaves the field first responder and still editing.
  if (!ask("textFieldShouldEndEditing:")) return false;
  if (!UIControl::resignFirstResponder()) return false;
  Ref<NSObject> keep = shared_from_this();
  editing_ = false;
  tell("textFieldDidEndEditing:");
  sendActionsForControlEvents(UIControlEventEditingDidEnd);
  NSNotificationCenter::defaultCenter().postNotificationName(
      UITextFieldTextDidEndEditingNotification, keep);
  return true;
}

bool UITextField::replace(NSRange range, const std::string& replacement, std::string result) {
  // The caller built the result before this question. If the delegate sets the text itself and
  // answers NO, its text stands; if it answers YES, the result overwrites it.
  if (!UITextEditing::delegateAllowsChange(
          delegate(), "textField:shouldChangeCharactersInRange:replacementString:",
          shared_from_this(), range, replacement)) {
    return false;
  }
  Ref<NSObject> keep = shared_from_this();
  // The new text is in place before the events go out, so handlers read it through text().
  text_ = std::move(result);
  setNeedsDisplay();
  sendActionsForControlEvents(UIControlEventEditingChanged);
  NSNotificationCenter::defaultCenter().postNotificationName(UITextFieldTextDidChangeNotification,
                                                             keep);
  return true;
}

void UITextField::insertText(const std::string& text) {
  if (!editing_ || text.empty()) return;
  // Only a lone newline is the return key, and it leaves text_ alone; a longer string containing
  // one is appended whole.
  if (text == "\n") {
    Ref<NSObject> keep = shared_from_this();
    ask("textFieldShouldReturn:");
    sendActionsForControlEvents(UIControlEventEditingDidEndOnExit);
    return;
  }
  // With "ab" in the field, typing "c" asks about {2, 0} and "c", with "abc" as the result.
  replace(UITextEditing::endRange(text_), text, text_ + text);
}

void UITextField::deleteBackward() {
  if (!editing_ || text_.empty()) return;
  // The range counts UTF-16 units while the cut is made in bytes: deleting from "a😀" asks about
  // {1, 2} and leaves "a".
  replace(UITextEditing::lastCharacterRange(text_), "", UITextEditing::withoutLastCharacter(text_));
}

void UITextField::touchesEnded_withEvent(const UITouchSet& touches, const Ref<UIEvent>& event) {
  // The control's own handling runs first; a touch that ends outside the field does not start
  // editing.
  UIControl::touchesEnded_withEvent(touches, event);
  if (isTouchInside()) becomeFirstResponder();
}
