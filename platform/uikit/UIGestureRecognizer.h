#pragma once

#include <functional>
#include <vector>

#include "platform/uikit/UIEvent.h"
#include "platform/uikit/UIResponder.h"

class NSTimer;

using UIGestureRecognizerState = long;
inline constexpr UIGestureRecognizerState UIGestureRecognizerStatePossible = 0;
inline constexpr UIGestureRecognizerState UIGestureRecognizerStateBegan = 1;
inline constexpr UIGestureRecognizerState UIGestureRecognizerStateChanged = 2;
inline constexpr UIGestureRecognizerState UIGestureRecognizerStateEnded = 3;
inline constexpr UIGestureRecognizerState UIGestureRecognizerStateCancelled = 4;
inline constexpr UIGestureRecognizerState UIGestureRecognizerStateFailed = 5;
inline constexpr UIGestureRecognizerState UIGestureRecognizerStateRecognized = 3;

// A gesture recogniser: a state machine fed the touches of its view and the view's subviews
// (the window hands them over before the hit view gets them), with the device's arbitration:
//  - leaving Possible asks the delegate's gestureRecognizerShouldBegin: ("B@:@"); NO fails;
//  - a recogniser that requires others to fail waits while any of them is still Possible, then
//    recognises when they all fail, or fails when one recognises;
//  - recognising fails every other Possible recogniser of the same touches unless either
//    delegate answers gestureRecognizer:shouldRecognizeSimultaneouslyWithGestureRecognizer:
//    ("B@:@@") YES; a recogniser cannot begin while a rival already runs;
//  - with cancelsTouchesInView (the default) the view's touches are cancelled on recognition.
// Targets are held weakly and sent their action (with or without the recogniser) on every
// state but Possible and Failed. A recogniser in a final state is reset to Possible once its
// touches are all up. All times come from the run loop clock. Main thread only.
class UIGestureRecognizer : public NSObject {
  OBJC_CLASS(UIGestureRecognizer, NSObject);

  ~UIGestureRecognizer() override;

  virtual Ref<UIGestureRecognizer> initWithTarget_action(const Ref<NSObject>& target, SEL action);
  void addTarget_action(const Ref<NSObject>& target, SEL action);
  void removeTarget_action(const Ref<NSObject>& target, SEL action);
  // The native twin of a target-action pair.
  void addHandler(std::function<void(const Ref<UIGestureRecognizer>&)> handler);

  UIGestureRecognizerState state() const { return state_; }
  Ref<UIView> view() const { return view_.lock(); }
  bool isEnabled() const { return enabled_; }
  // Turning a running recogniser off cancels it (fails it when still Possible).
  void setEnabled(bool enabled);
  Ref<NSObject> delegate() const { return delegate_.lock(); }
  void setDelegate(const Ref<NSObject>& delegate) { delegate_ = delegate; }
  bool cancelsTouchesInView() const { return cancelsTouchesInView_; }
  void setCancelsTouchesInView(bool cancels) { cancelsTouchesInView_ = cancels; }
  void requireGestureRecognizerToFail(const Ref<UIGestureRecognizer>& other);

  // The centroid of its touches (of the last ones once they are up) in the view's space.
  CGPoint locationInView(const Ref<UIView>& view) const;
  long numberOfTouches() const { return static_cast<long>(touches_.size()); }

  // For UIView and the window.
  void setView(const Ref<UIView>& view) { view_ = view; }
  // Asks the delegate's gestureRecognizer:shouldReceiveTouch: ("B@:@@"); YES without one.
  bool shouldReceiveTouch(const Ref<UITouch>& touch);
  // Tracks the touches and passes them to the state machine while it can still change.
  void deliver(UITouchPhase phase, const UITouchSet& touches, const Ref<UIEvent>& event);
  // Back to Possible when in a final state with no touch down.
  void resetIfDone();
  bool hasRecognized() const;

 protected:
  virtual void touchesBegan_withEvent(const UITouchSet&, const Ref<UIEvent>&) {}
  virtual void touchesMoved_withEvent(const UITouchSet&, const Ref<UIEvent>&) {}
  virtual void touchesEnded_withEvent(const UITouchSet&, const Ref<UIEvent>&) {}
  virtual void touchesCancelled_withEvent(const UITouchSet&, const Ref<UIEvent>&);
  // Subclasses clear their own state here (and call the base).
  virtual void reset();
  // Moves the state machine, with the arbitration above.
  void setState(UIGestureRecognizerState state);
  // The touches now down, and the centroid of any touch set in window space.
  const std::vector<Ref<UITouch>>& touches() const { return touches_; }
  static CGPoint centroid(const std::vector<Ref<UITouch>>& touches);
  // A one-shot timer on the run loop clock that calls `fire` while this recogniser lives;
  // cancelled by reset.
  void startTimer(double seconds, std::function<void()> fire);
  void cancelTimer();

 private:
  struct Target {
    WeakRef<NSObject> object;
    SEL action;
  };

  void tryRecognize(UIGestureRecognizerState target);
  void commit(UIGestureRecognizerState state);
  void requirementFailed();
  void sendActions();
  bool canRunWith(const Ref<UIGestureRecognizer>& other) const;
  std::vector<Ref<UIGestureRecognizer>> rivals() const;
  Ref<UIGestureRecognizer> self();

  UIGestureRecognizerState state_ = UIGestureRecognizerStatePossible;
  UIGestureRecognizerState pending_ = UIGestureRecognizerStatePossible;
  WeakRef<UIView> view_;
  WeakRef<NSObject> delegate_;
  bool enabled_ = true;
  bool cancelsTouchesInView_ = true;
  std::vector<Target> targets_;
  std::vector<std::function<void(const Ref<UIGestureRecognizer>&)>> handlers_;
  std::vector<WeakRef<UIGestureRecognizer>> required_;
  std::vector<WeakRef<UIGestureRecognizer>> waiters_;
  std::vector<Ref<UITouch>> touches_;
  std::vector<Ref<UITouch>> sequence_;  // every touch since the last reset
  Ref<NSTimer> timer_;
};
