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
class UITouch : public NSObject {
  OBJC_CLASS(UITouch, NSObject);

  UITouchPhase phase() const { return phase_; }
  // Run loop clock seconds of the last change.
  double timestamp() const { return timestamp_; }
  long tapCount() const { return tapCount_; }
  Ref<UIView> view() const { return view_; }
  Ref<UIWindow> window() const { return window_; }
  // In the view's bounds space; a null view stands for the window.
  CGPoint locationInView(const Ref<UIView>& view) const;
  CGPoint previousLocationInView(const Ref<UIView>& view) const;
  // The recognisers that receive this touch, fixed when it went down.
  const std::vector<Ref<UIGestureRecognizer>>& gestureRecognizers() const {
    return gestureRecognizers_;
  }

  // For the event source and the window.
  void began(const Ref<UIWindow>& window, CGPoint windowPoint, double timestamp, long tapCount);
  void moved(CGPoint windowPoint, double timestamp);
  void ended(UITouchPhase phase, double timestamp);
  void setView(Ref<UIView> view) { view_ = std::move(view); }
  void setGestureRecognizers(std::vector<Ref<UIGestureRecognizer>> recognizers) {
    gestureRecognizers_ = std::move(recognizers);
  }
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
  Ref<UIView> view_;
  Ref<UIWindow> window_;
  CGPoint location_{};
  CGPoint previous_{};
  CGPoint start_{};
  std::vector<Ref<UIGestureRecognizer>> gestureRecognizers_;
  bool cancelledForView_ = false;
};
