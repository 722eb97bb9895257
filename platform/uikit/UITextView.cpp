/*
 * Runs a text view's editing session on a plain view, so there are no control events: changes are
 * reported to the delegate and then to the notification centre. A tap or a direct call leads to
 * becomeFirstResponder, which opens the session by setting editing_; insertText and deleteBackward
 * work only while it is set and hand their edits to replace. Resigning, directly or by turning
 * editable off, closes it unless the delegate or the base class refuses.
 */
#include "platform/uikit/UITextView.h"

#include "platform/foundation/NSNotificationCenter.h"
#include "platform/objc/MessageSend.h"
#include "platform/uikit/UIEvent.h"
#include "platform/uikit/UITextEditing.h"

OBJC_IMPLEMENT(UITextView) {
  builder.method<&UITextView::text>("text")
      .method<&UITextView::setText>("setText:")
      .method<&UITextView::placeholder>("placeholder")
      .method<&UITextView::setPlaceholder>("setPlaceholder:")
      .method<&UITextView::textColor>("textColor")
      .method<&UITextView::setTextColor>("setTextColor:")
      .method<&UITextView::textAlignment>("textAlignment")
      .method<&UITextView::setTextAlignment>("setTextAlignment:")
      .method<&UITextView::isEditable>("isEditable")
      .method<&UITextView::setEditable>("setEditable:")
      .method<&UITextView::delegate>("delegate")
      .method<&UITextView::setDelegate>("setDelegate:")
      .method<&UITextView::isEditing>("isEditing")
      .method<&UITextView::hasText>("hasText")
      .method<&UITextView::insertText>("insertText:")
      .method<&UITextView::deleteBackward>("deleteBackward")
      .method<&UITextView::canBecomeFirstResponder>("canBecomeFirstResponder")
      .method<&UITextView::becomeFirstResponder>("becomeFirstResponder")
      .method<&UITextView::resignFirstResponder>("resignFirstResponder");
}

void UITextView::setTextAlignment(NSTextAlignment alignment) {
  // Out-of-range values leave the current alignment unchanged.
  if (alignment >= NSTextAlignmentLeft && alignment <= NSTextAlignmentNatural) {
    textAlignment_ = alignment;
  }
}

void UITextView::setEditable(bool editable) {
  // Stored before resigning, so a delegate called on the way out already reads the new value and
  // cannot start a new session while it is off.
  editable_ = editable;
  if (!editable && editing_) resignFirstResponder();
}

bool UITextView::ask(const char* selector) {
  return UITextEditing::delegateAllows(delegate(), selector, shared_from_this());
}

void UITextView::tell(const char* selector) {
  UITextEditing::tellDelegate(delegate(), selector, shared_from_this());
}

bool UITextView::becomeFirstResponder() {
  // A repeated call succeeds quietly, without asking the delegate again.
  if (isFirstResponder()) return true;
  // The view's own check comes first, so the delegate is not asked about a view that is not
  // editable.
  if (!canBecomeFirstResponder() || !ask("textViewShouldBeginEditing:")) return false;
  if (!UIView::becomeFirstResponder()) return false;
  // Keeps the view alive through the delegate call and the notification, either of which may
  // release it.
  Ref<NSObject> keep = shared_from_this();
  editing_ = true;
  tell("textViewDidBeginEditing:");
  NSNotificationCenter::defaultCenter().postNotificationName(
      UITextViewTextDidBeginEditingNotification, keep);
  return true;
}

bool UITextView::resignFirstResponder() {
  // Not being first responder already counts as resigned, so no end notice is sent.
  if (!isFirstResponder()) return true;
  if (!ask("textViewShouldEndEditing:")) return false;
  if (!UIView::resignFirstResponder()) return false;
  Ref<NSObject> keep = shared_from_this();
  // Cleared before the notices: text inserted from textViewDidEndEditing: is ignored.
  editing_ = false;
  tell("textViewDidEndEditing:");
  NSNotificationCenter::defaultCenter().postNotificationName(
      UITextViewTextDidEndEditingNotification, keep);
  return true;
}

void UITextView::replace(NSRange range, const std::string& replacement, std::string result) {
  // A refusal leaves the text as it is and sends no change notice. The result was computed
  // beforehand, so on YES it replaces anything the delegate set while answering.
  if (!UITextEditing::delegateAllowsChange(
          delegate(), "textView:shouldChangeTextInRange:replacementText:", shared_from_this(),
          range, replacement)) {
    return;
  }
  Ref<NSObject> keep = shared_from_this();
  text_ = std::move(result);
  setNeedsDisplay();
  // Sent after the assignment so that the delegate reads the new text; setText does not pass
  // through here and stays silent.
  tell("textViewDidChange:");
  NSNotificationCenter::defaultCenter().postNotificationName(UITextViewTextDidChangeNotification,
                                                             keep);
}

void UITextView::insertText(const std::string& text) {
  if (!editing_ || text.empty()) return;
  // A newline takes this path like other text: after "ab" it asks about {2, 0} and gives "ab\n".
  replace(UITextEditing::endRange(text_), text, text_ + text);
}

void UITextView::deleteBackward() {
  if (!editing_ || text_.empty()) return;
  // The last character goes as a whole code point, so an emoji made of several code points takes
  // several deletes.
  replace(UITextEditing::lastCharacterRange(text_), "", UITextEditing::withoutLastCharacter(text_));
}

void UITextView::touchesEnded_withEvent(const UITouchSet& touches, const Ref<UIEvent>& event) {
  // front() below needs at least one touch.
  if (touches.empty()) return;
  // Only the first touch is tested, in the view's own space, because pointInside expects that and
  // the touch stores window coordinates.
  const CGPoint at =
      touches.front()->locationInView(std::static_pointer_cast<UIView>(shared_from_this()));
  if (pointInside_withEvent(at, event)) becomeFirstResponder();
}
