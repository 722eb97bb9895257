/*
 * Tracks the single first responder and forwards touches along the chain. becomeFirstResponder and
 * resignFirstResponder share one weak reference, which changes hands only after the present holder
 * has agreed to resign.
 */
#include "platform/uikit/UIResponder.h"

OBJC_IMPLEMENT(UIResponder) {
  builder.method<&UIResponder::nextResponder>("nextResponder")
      .method<&UIResponder::canBecomeFirstResponder>("canBecomeFirstResponder")
      .method<&UIResponder::becomeFirstResponder>("becomeFirstResponder")
      .method<&UIResponder::resignFirstResponder>("resignFirstResponder")
      .method<&UIResponder::isFirstResponder>("isFirstResponder");
}

namespace {
// Weak, so being first responder keeps no object alive; once the holder is destroyed,
// firstResponder() answers null.
WeakRef<UIResponder>& current() {
  static WeakRef<UIResponder> responder;
  return responder;
}
}  // namespace

Ref<UIResponder> UIResponder::firstResponder() {
  return current().lock();
}

bool UIResponder::isFirstResponder() const {
  return firstResponder().get() == this;
}

bool UIResponder::becomeFirstResponder() {
  if (isFirstResponder()) return true;
  if (!canBecomeFirstResponder()) return false;
  // The old holder goes first: if it refuses, nothing has changed yet and it stays first
  // responder. With no holder the check is skipped.
  if (Ref<UIResponder> old = firstResponder(); old && !old->resignFirstResponder()) return false;
  current() = std::static_pointer_cast<UIResponder>(shared_from_this());
  return true;
}

bool UIResponder::resignFirstResponder() {
  if (!isFirstResponder()) return true;
  if (!canResignFirstResponder()) return false;
  current().reset();
  return true;
}

// The touches end unhandled where nextResponder is null. An override that does not call this base
// version stops them there; the other three phases work alike.
void UIResponder::touchesBegan_withEvent(const UITouchSet& touches, const Ref<UIEvent>& event) {
  if (Ref<UIResponder> next = nextResponder()) next->touchesBegan_withEvent(touches, event);
}

void UIResponder::touchesMoved_withEvent(const UITouchSet& touches, const Ref<UIEvent>& event) {
  if (Ref<UIResponder> next = nextResponder()) next->touchesMoved_withEvent(touches, event);
}

void UIResponder::touchesEnded_withEvent(const UITouchSet& touches, const Ref<UIEvent>& event) {
  if (Ref<UIResponder> next = nextResponder()) next->touchesEnded_withEvent(touches, event);
}

void UIResponder::touchesCancelled_withEvent(const UITouchSet& touches, const Ref<UIEvent>& event) {
  if (Ref<UIResponder> next = nextResponder()) next->touchesCancelled_withEvent(touches, event);
}
