#pragma once

#include <vector>

#include "platform/uikit/UITouch.h"

using UIEventType = long;
inline constexpr UIEventType UIEventTypeTouches = 0;

// A touch event: every finger now on the screen, with the phase of each. Main thread only.
class UIEvent : public NSObject {
  OBJC_CLASS(UIEvent, NSObject);

  UIEventType type() const { return UIEventTypeTouches; }
  double timestamp() const { return timestamp_; }
  const std::vector<Ref<UITouch>>& allTouches() const { return touches_; }
  std::vector<Ref<UITouch>> touchesForView(const Ref<UIView>& view) const;
  std::vector<Ref<UITouch>> touchesForGestureRecognizer(
      const Ref<UIGestureRecognizer>& recognizer) const;

  void setTouches(std::vector<Ref<UITouch>> touches, double timestamp) {
    touches_ = std::move(touches);
    timestamp_ = timestamp;
  }

 private:
  std::vector<Ref<UITouch>> touches_;
  double timestamp_ = 0;
};
