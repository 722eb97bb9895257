#include "platform/uikit/UITouch.h"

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
  if (view == nullptr || window_ == nullptr) return windowPoint;
  return view->convertPoint_fromView(windowPoint, window_);
}

CGPoint UITouch::locationInView(const Ref<UIView>& view) const {
  return inView(location_, view);
}

CGPoint UITouch::previousLocationInView(const Ref<UIView>& view) const {
  return inView(previous_, view);
}

void UITouch::began(const Ref<UIWindow>& window, CGPoint windowPoint, double timestamp,
                    long tapCount) {
  window_ = window;
  location_ = previous_ = start_ = windowPoint;
  timestamp_ = startTimestamp_ = timestamp;
  tapCount_ = tapCount;
  phase_ = UITouchPhaseBegan;
}

void UITouch::moved(CGPoint windowPoint, double timestamp) {
  previous_ = location_;
  location_ = windowPoint;
  timestamp_ = timestamp;
  phase_ = UITouchPhaseMoved;
}

void UITouch::ended(UITouchPhase phase, double timestamp) {
  previous_ = location_;
  timestamp_ = timestamp;
  phase_ = phase;
}
