/*
 * Records one finger's path in window coordinates and converts points to a view's space on
 * request. The event source drives it through began, moved and ended, and the window attaches the
 * hit view and recognisers. Strong references to view and window last until ended; the weak ones
 * beside them keep answering afterwards for as long as the objects live.
 */
#include "platform/uikit/UITouch.h"

#include <algorithm>

#include "platform/uikit/UIWindow.h"

OBJC_IMPLEMENT(UITouch) {
  builder.method<&UITouch::phase>("phase")
      .method<&UITouch::timestamp>("timestamp")
      .method<&UITouch::tapCount>("tapCount")
      .method<&UITouch::view>("view")
      .method<&UITouch::window>("window")
      .method<&UITouch::locationInView>("locationInView:")
      .method<&UITouch::previousLocationInView>("previousLocationInView:");
}

CGPoint UITouch::inView(CGPoint windowPoint, const Ref<UIView>& view) const {
  Ref<UIWindow> window = window_.lock();
  // Without a view, or once the window is gone, the window point is returned unconverted.
  if (view == nullptr || window == nullptr) return windowPoint;
  return view->convertPoint_fromView(windowPoint, window);
}

std::vector<Ref<UIGestureRecognizer>> UITouch::gestureRecognizers() const {
  std::vector<Ref<UIGestureRecognizer>> live;
  for (const WeakRef<UIGestureRecognizer>& weak : gestureRecognizers_) {
    // Recognisers freed since the touch went down are left out, and the returned ones are held by
    // the caller.
    if (Ref<UIGestureRecognizer> recognizer = weak.lock()) live.push_back(std::move(recognizer));
  }
  return live;
}

bool UITouch::isDeliveredTo(const UIGestureRecognizer* recognizer) const {
  return std::ranges::any_of(gestureRecognizers_, [recognizer](const auto& weak) {
    // A freed recogniser locks to null, so a new one at the same address is not mistaken for it.
    return weak.lock().get() == recognizer;
  });
}

void UITouch::setView(const Ref<UIView>& view) {
  view_ = view;
  // A finished touch must not take a strong reference, since ended, which releases it, has already
  // run.
  if (phase_ != UITouchPhaseEnded && phase_ != UITouchPhaseCancelled) heldView_ = view;
}

void UITouch::setGestureRecognizers(const std::vector<Ref<UIGestureRecognizer>>& recognizers) {
  gestureRecognizers_.assign(recognizers.begin(), recognizers.end());
}

CGPoint UITouch::locationInView(const Ref<UIView>& view) const {
  return inView(location_, view);
}

CGPoint UITouch::previousLocationInView(const Ref<UIView>& view) const {
  return inView(previous_, view);
}

void UITouch::began(const Ref<UIWindow>& window, CGPoint windowPoint, double timestamp,
                    long tapCount) {
  window_ = heldWindow_ = window;
  // All three start equal, so a new touch shows no movement.
  location_ = previous_ = start_ = windowPoint;
  timestamp_ = startTimestamp_ = timestamp;
  tapCount_ = tapCount;
  phase_ = UITouchPhaseBegan;
}

void UITouch::moved(CGPoint windowPoint, double timestamp) {
  // Saved before location_ is overwritten: moving from (10, 10) to (14, 10) leaves (10, 10) as the
  // previous point.
  previous_ = location_;
  location_ = windowPoint;
  timestamp_ = timestamp;
  phase_ = UITouchPhaseMoved;
}

void UITouch::ended(UITouchPhase phase, double timestamp) {
  // No point is passed in, so the touch ends at its last location with no movement; a different
  // final position has to arrive through moved first.
  previous_ = location_;
  timestamp_ = timestamp;
  phase_ = phase;
  heldView_ = nullptr;
  heldWindow_ = nullptr;
}
