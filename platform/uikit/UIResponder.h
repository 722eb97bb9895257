#pragma once

#include <vector>

#include "platform/objc/ClassBuilder.h"

class UITouch;
class UIEvent;

using UITouchSet = std::vector<Ref<UITouch>>;

// The base of the application, views and view controllers: the responder chain (view, its
// controller, its superview, ..., the window, the application), touch delivery and the one
// first responder of the application. Main thread only.
class UIResponder : public NSObject {
  OBJC_CLASS(UIResponder, NSObject);

  virtual Ref<UIResponder> nextResponder() const { return nullptr; }

  virtual bool canBecomeFirstResponder() const { return false; }
  virtual bool canResignFirstResponder() const { return true; }
  // Refused (NO) when this responder cannot become first responder or the current one will
  // not resign. Answers YES when it already is.
  virtual bool becomeFirstResponder();
  // NO when the responder will not resign; YES otherwise (also when it was not first).
  virtual bool resignFirstResponder();
  bool isFirstResponder() const;
  static Ref<UIResponder> firstResponder();

  // Each default passes the touches up the chain.
  virtual void touchesBegan_withEvent(const UITouchSet& touches, const Ref<UIEvent>& event);
  virtual void touchesMoved_withEvent(const UITouchSet& touches, const Ref<UIEvent>& event);
  virtual void touchesEnded_withEvent(const UITouchSet& touches, const Ref<UIEvent>& event);
  virtual void touchesCancelled_withEvent(const UITouchSet& touches, const Ref<UIEvent>& event);
};
