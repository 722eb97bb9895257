/*
 * Turns a finished tap on a list view into a call of select, after checking that the view hit is
 * not a control.
 */
#include "platform/uikit/UIItemTap.h"

#include "platform/uikit/UIControl.h"
#include "platform/uikit/UITapGestureRecognizer.h"

Ref<UIGestureRecognizer> UIItemTap::install(const Ref<UIView>& view,
                                            std::function<void(CGPoint)> select) {
  // A strong reference captured by the handler would let the view and its own recognizer keep each
  // other alive.
  WeakRef<UIView> weak = view;
  auto tap = objc_new<UITapGestureRecognizer>();
  tap->setCancelsTouchesInView(false);
  tap->addHandler([weak, select = std::move(select)](const Ref<UIGestureRecognizer>& recognizer) {
    Ref<UIView> target = weak.lock();
    if (target == nullptr || recognizer->state() != UIGestureRecognizerStateEnded) return;
    const CGPoint point = recognizer->locationInView(target);
    if (std::dynamic_pointer_cast<UIControl>(target->hitTest_withEvent(point, nullptr))) return;
    select(point);
  });
  view->addGestureRecognizer(tap);
  return tap;
}
