#pragma once

#include <vector>

#include "platform/graphics/CGGeometry.h"
#include "platform/objc/ClassBuilder.h"

class UIView;
class UIWindow;
class UIGestureRecognizer;

using UITouchPhase = long;
inline constexpr UITouchPhase UITouchPhaseBegan = 0;
inline constexpr UITouchPhase UITouchPhaseMoved = 1;
inline constexpr UITouchPhase UITouchPhaseStationary = 2;
inline constexpr UITouchPhase UITouchPhaseEnded = 3;
inline constexpr UITouchPhase UITouchPhaseCancelled = 4;

// One finger on the screen, from down to up. Its location is kept in the window's space; the
// window and the hit view are fixed when it goes down. Made by the event source (see
// UITouchSimulator); main thread only.
// Recognisers keep their touches until they reset, and views keep their recognisers, so a touch
// holds its recognisers weakly, and its view and window only while it is down: a view removed
// while a tap waits for a second one is freed with its recognisers.
class UITouch : public NSObject {
  OBJC_CLASS(UITouch, NSObject);

  UITouchPhase phase() const { return phase_; }
  // Run loop clock seconds of the last change.
  double timestamp() const { return timestamp_; }
  long tapCount() const { return tapCount_; }
  Ref<UIView> view() const { return view_.lock(); }
  Ref<UIWindow> window() const { return window_.lock(); }
  // In the view's bounds space; a null view stands for the window.
  CGPoint locationInView(const Ref<UIView>& view) const;
  CGPoint previousLocationInView(const Ref<UIView>& view) const;
  // The recognisers that receive this touch, fixed when it went down.
  std::vector<Ref<UIGestureRecognizer>> gestureRecognizers() const;
  bool isDeliveredTo(const UIGestureRecognizer* recognizer) const;

  // For the event source and the window.
  void began(const Ref<UIWindow>& window, CGPoint windowPoint, double timestamp, long tapCount);
  void moved(CGPoint windowPoint, double timestamp);
  void ended(UITouchPhase phase, double timestamp);
  void setView(const Ref<UIView>& view);
  void setGestureRecognizers(const std::vector<Ref<UIGestureRecognizer>>& recognizers);
  void setPhase(UITouchPhase phase) { phase_ = phase; }
  // Set once a recogniser took the touch from its view (the view was told it was cancelled).
  bool isCancelledForView() const { return cancelledForView_; }
  void setCancelledForView() { cancelledForView_ = true; }
  CGPoint windowLocation() const { return location_; }
  CGPoint startWindowLocation() const { return start_; }
  double startTimestamp() const { return startTimestamp_; }

 private:
  CGPoint inView(CGPoint windowPoint, const Ref<UIView>& view) const;

  UITouchPhase phase_ = UITouchPhaseBegan;
  double timestamp_ = 0;
  double startTimestamp_ = 0;
  long tapCount_ = 1;
  WeakRef<UIView> view_;
  WeakRef<UIWindow> window_;
  Ref<UIView> heldView_;  // while down
  Ref<UIWindow> heldWindow_;
  CGPoint location_{};
  CGPoint previous_{};
  CGPoint start_{};
  std::vector<WeakRef<UIGestureRecognizer>> gestureRecognizers_;
  bool cancelledForView_ = false;
};
