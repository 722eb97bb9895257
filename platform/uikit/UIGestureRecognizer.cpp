/*
 * Runs a gesture recogniser from touch to action. Touches enter through deliver, whose phase hooks
 * let a subclass call setState. Recognition then goes through tryRecognize, which may fail,
 * postpone or accept it, and commit stores the state, settles rivals and waiters and sends the
 * actions. Of the two touch lists, touches_ holds the fingers still down and sequence_ those since
 * the last reset, so a gesture decided after the lift still knows its touches. After a final
 * state, resetIfDone must run with no finger down before the next gesture can start.
 */
#include "platform/uikit/UIGestureRecognizer.h"

#include <algorithm>

#include "platform/foundation/NSTimer.h"
#include "platform/objc/MessageSend.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIPageControl.h"
#include "platform/uikit/UISegmentedControl.h"
#include "platform/uikit/UIStepper.h"
#include "platform/uikit/UISwitch.h"
#include "platform/uikit/UITapGestureRecognizer.h"
#include "platform/uikit/UIView.h"

OBJC_IMPLEMENT(UIGestureRecognizer) {
  builder.method<&UIGestureRecognizer::initWithTarget_action>("initWithTarget:action:")
      .method<&UIGestureRecognizer::addTarget_action>("addTarget:action:")
      .method<&UIGestureRecognizer::removeTarget_action>("removeTarget:action:")
      .method<&UIGestureRecognizer::state>("state")
      .method<&UIGestureRecognizer::view>("view")
      .method<&UIGestureRecognizer::isEnabled>("isEnabled")
      .method<&UIGestureRecognizer::setEnabled>("setEnabled:")
      .method<&UIGestureRecognizer::delegate>("delegate")
      .method<&UIGestureRecognizer::setDelegate>("setDelegate:")
      .method<&UIGestureRecognizer::cancelsTouchesInView>("cancelsTouchesInView")
      .method<&UIGestureRecognizer::setCancelsTouchesInView>("setCancelsTouchesInView:")
      .method<&UIGestureRecognizer::requireGestureRecognizerToFail>(
          "requireGestureRecognizerToFail:")
      .method<&UIGestureRecognizer::locationInView>("locationInView:")
      .method<&UIGestureRecognizer::numberOfTouches>("numberOfTouches");
}

namespace {
// As on the device, a control whose own action is a single tap keeps that tap from the
// one-finger single-tap recognisers of the views around it (its action gets the tap).
bool controlKeepsTap(const UIGestureRecognizer& recognizer,
                     const std::vector<Ref<UITouch>>& touches) {
  const auto* tap = dynamic_cast<const UITapGestureRecognizer*>(&recognizer);
  if (tap == nullptr || tap->numberOfTapsRequired() != 1 || tap->numberOfTouchesRequired() != 1) {
    return false;
  }
  const Ref<UIView> owner = recognizer.view();
  return std::ranges::any_of(touches, [&](const Ref<UITouch>& touch) {
    const Ref<UIView> hit = touch->view();
    // A recogniser on the control itself keeps its tap; only a control other than the owner blocks
    // it.
    if (hit == nullptr || hit == owner) return false;
    return std::ranges::any_of(
        std::initializer_list<Class>{UIButton::class_(), UISwitch::class_(), UIStepper::class_(),
                                     UISegmentedControl::class_(), UIPageControl::class_()},
        [&](Class kind) { return hit->isKindOfClass(kind); });
  });
}

bool isRunning(UIGestureRecognizerState state) {
  return state == UIGestureRecognizerStateBegan || state == UIGestureRecognizerStateChanged;
}
bool isFinal(UIGestureRecognizerState state) {
  return state == UIGestureRecognizerStateEnded || state == UIGestureRecognizerStateCancelled ||
         state == UIGestureRecognizerStateFailed;
}
}  // namespace

UIGestureRecognizer::~UIGestureRecognizer() {
  if (timer_) timer_->invalidate();
}

Ref<UIGestureRecognizer> UIGestureRecognizer::self() {
  return std::static_pointer_cast<UIGestureRecognizer>(shared_from_this());
}

Ref<UIGestureRecognizer> UIGestureRecognizer::initWithTarget_action(const Ref<NSObject>& target,
                                                                    SEL action) {
  addTarget_action(target, action);
  return self();
}

void UIGestureRecognizer::addTarget_action(const Ref<NSObject>& target, SEL action) {
  if (target == nullptr || action == nullptr) return;
  targets_.push_back({target, action});
}

void UIGestureRecognizer::removeTarget_action(const Ref<NSObject>& target, SEL action) {
  // A null action drops every pair of this target; otherwise only the pairs with that action go,
  // duplicates included.
  std::erase_if(targets_, [&](const Target& each) {
    return each.object.lock() == target && (action == nullptr || each.action == action);
  });
}

void UIGestureRecognizer::addHandler(std::function<void(const Ref<UIGestureRecognizer>&)> handler) {
  if (handler) handlers_.push_back(std::move(handler));
}

void UIGestureRecognizer::setEnabled(bool enabled) {
  enabled_ = enabled;
  if (enabled) return;
  // A running gesture ends as Cancelled, which its targets hear. One with touches but still
  // Possible fails without an action, though recognisers waiting on it may now go ahead. An idle
  // one keeps its state.
  if (isRunning(state_)) setState(UIGestureRecognizerStateCancelled);
  if (state_ == UIGestureRecognizerStatePossible && !sequence_.empty()) {
    setState(UIGestureRecognizerStateFailed);
  }
  resetIfDone();
}

void UIGestureRecognizer::requireGestureRecognizerToFail(const Ref<UIGestureRecognizer>& other) {
  if (other == nullptr || other.get() == this) return;
  // The link is kept on both sides: this one checks required_ before recognising, and the other
  // tells its waiters_ once it is decided. Both are weak, so neither recogniser keeps the other
  // alive.
  required_.push_back(other);
  other->waiters_.push_back(self());
}

CGPoint UIGestureRecognizer::locationInView(const Ref<UIView>& view) const {
  // With no finger down the whole sequence is averaged instead, so an action sent after the lift
  // still gets a place.
  const std::vector<Ref<UITouch>>& from = touches_.empty() ? sequence_ : touches_;
  if (from.empty()) return {};
  CGPoint sum{};
  for (const Ref<UITouch>& touch : from) {
    const CGPoint p = touch->locationInView(view);
    sum.x += p.x;
    sum.y += p.y;
  }
  // Two touches at (10, 20) and (30, 60) give (20, 40).
  const double n = static_cast<double>(from.size());
  return {sum.x / n, sum.y / n};
}

CGPoint UIGestureRecognizer::centroid(const std::vector<Ref<UITouch>>& touches) {
  CGPoint sum{};
  for (const Ref<UITouch>& touch : touches) {
    sum.x += touch->windowLocation().x;
    sum.y += touch->windowLocation().y;
  }
  // Dividing by 1 for an empty set gives (0, 0) instead of NaN.
  const double n = touches.empty() ? 1 : static_cast<double>(touches.size());
  return {sum.x / n, sum.y / n};
}

bool UIGestureRecognizer::shouldReceiveTouch(const Ref<UITouch>& touch) {
  Ref<NSObject> delegate = delegate_.lock();
  SEL sel = sel_registerName("gestureRecognizer:shouldReceiveTouch:");
  if (delegate == nullptr || !delegate->respondsToSelector(sel)) return true;
  return objc_msgSend<bool>(delegate, sel, self(), touch);
}

void UIGestureRecognizer::deliver(UITouchPhase phase, const UITouchSet& touches,
                                  const Ref<UIEvent>& event) {
  // A handler run below may drop the last outside reference; this one lasts until the touch lists
  // are updated.
  Ref<UIGestureRecognizer> keep = self();
  // New touches are recorded even when the recogniser is disabled or already final, so that
  // resetIfDone waits for them to lift.
  if (phase == UITouchPhaseBegan) {
    for (const Ref<UITouch>& touch : touches) {
      touches_.push_back(touch);
      sequence_.push_back(touch);
    }
  }
  // In a final state the hooks stay quiet until reset, so a gesture that failed ignores the rest
  // of its touches.
  const bool live = enabled_ && (state_ == UIGestureRecognizerStatePossible || isRunning(state_));
  if (live) {
    if (phase == UITouchPhaseBegan) touchesBegan_withEvent(touches, event);
    if (phase == UITouchPhaseMoved) touchesMoved_withEvent(touches, event);
    if (phase == UITouchPhaseEnded) touchesEnded_withEvent(touches, event);
    if (phase == UITouchPhaseCancelled) touchesCancelled_withEvent(touches, event);
  }
  // Lifted touches leave only after the hook has run: inside touchesEnded_withEvent they still
  // count in numberOfTouches and locationInView.
  if (phase == UITouchPhaseEnded || phase == UITouchPhaseCancelled) {
    std::erase_if(touches_, [&](const Ref<UITouch>& t) {
      return std::ranges::find(touches, t) != touches.end();
    });
  }
}

void UIGestureRecognizer::touchesCancelled_withEvent(const UITouchSet&, const Ref<UIEvent>&) {
  setState(isRunning(state_) ? UIGestureRecognizerStateCancelled : UIGestureRecognizerStateFailed);
}

void UIGestureRecognizer::resetIfDone() {
  // Resetting with a finger still down would let the rest of the same touch start a new gesture.
  if (isFinal(state_) && touches_.empty()) reset();
}

bool UIGestureRecognizer::hasRecognized() const {
  return isRunning(state_) || state_ == UIGestureRecognizerStateEnded;
}

void UIGestureRecognizer::reset() {
  cancelTimer();
  state_ = UIGestureRecognizerStatePossible;
  pending_ = UIGestureRecognizerStatePossible;
  touches_.clear();
  sequence_.clear();
}

void UIGestureRecognizer::startTimer(double seconds, std::function<void()> fire) {
  cancelTimer();
  // Held weakly, since a strong hold in the closure would form a cycle through timer_.
  WeakRef<UIGestureRecognizer> weak = self();
  timer_ = NSTimer::scheduledTimerWithTimeInterval(
      seconds, false, [weak, fire = std::move(fire)](const Ref<NSTimer>&) {
        Ref<UIGestureRecognizer> recognizer = weak.lock();
        if (recognizer == nullptr) return;
        // Cleared before fire, so that a timer started inside fire is not lost.
        recognizer->timer_ = nullptr;
        fire();
        // No touch delivery may follow a timeout, so a final state reached in fire is cleaned up
        // here.
        recognizer->resetIfDone();
      });
}

void UIGestureRecognizer::cancelTimer() {
  if (timer_) timer_->invalidate();
  timer_ = nullptr;
}

void UIGestureRecognizer::setState(UIGestureRecognizerState state) {
  // Changed repeats (each move of a continuous gesture tells the targets); nothing leaves a
  // final state but reset.
  if (isFinal(state_) || (state == state_ && state != UIGestureRecognizerStateChanged)) return;
  Ref<UIGestureRecognizer> keep = self();
  if (state_ == UIGestureRecognizerStatePossible && state != UIGestureRecognizerStateFailed) {
    tryRecognize(state);
    return;
  }
  commit(state);
}

// Leaving Possible for Began or Ended (recognised).
void UIGestureRecognizer::tryRecognize(UIGestureRecognizerState target) {
  Ref<NSObject> delegate = delegate_.lock();
  // A postponed recognition runs all these checks again, so the delegate can be asked more than
  // once for one gesture.
  SEL shouldBegin = sel_registerName("gestureRecognizerShouldBegin:");
  if (delegate && delegate->respondsToSelector(shouldBegin) &&
      !objc_msgSend<bool>(delegate, shouldBegin, self())) {
    commit(UIGestureRecognizerStateFailed);
    return;
  }
  if (controlKeepsTap(*this, sequence_)) {
    commit(UIGestureRecognizerStateFailed);
    return;
  }
  for (const WeakRef<UIGestureRecognizer>& weak : required_) {
    Ref<UIGestureRecognizer> other = weak.lock();
    if (other == nullptr) continue;
    // A required recogniser that is running or has ended rules this one out. One that is Possible
    // without touches is idle and does not hold it up.
    if (other->hasRecognized()) {
      commit(UIGestureRecognizerStateFailed);
      return;
    }
    // Take a required double tap after its first tap, still Possible with a touch in its sequence:
    // a single tap then stores Ended in pending_ and stays Possible itself, so its touches survive
    // until the answer comes.
    if (other->state_ == UIGestureRecognizerStatePossible && !other->sequence_.empty()) {
      pending_ = target;  // decided when the required one is
      return;
    }
  }
  // Only a running rival blocks; one still Possible is failed by commit.
  for (const Ref<UIGestureRecognizer>& rival : rivals()) {
    if (isRunning(rival->state_) && !canRunWith(rival)) {
      commit(UIGestureRecognizerStateFailed);
      return;
    }
  }
  commit(target);
}

void UIGestureRecognizer::commit(UIGestureRecognizerState state) {
  const bool recognising =
      state_ == UIGestureRecognizerStatePossible && state != UIGestureRecognizerStateFailed;
  // Stored before anyone is told, because waiters and rivals read this state in their own
  // tryRecognize.
  state_ = state;
  pending_ = UIGestureRecognizerStatePossible;
  if (state == UIGestureRecognizerStateFailed) {
    cancelTimer();
    for (const WeakRef<UIGestureRecognizer>& weak : waiters_) {
      if (Ref<UIGestureRecognizer> waiter = weak.lock()) waiter->requirementFailed();
    }
    return;
  }
  if (recognising) {
    // Rivals and waiters are failed before the actions go out, so a handler that looks at them
    // finds the contest decided.
    for (const Ref<UIGestureRecognizer>& rival : rivals()) {
      if (rival->state_ == UIGestureRecognizerStatePossible && !canRunWith(rival)) {
        rival->setState(UIGestureRecognizerStateFailed);
      }
    }
    for (const WeakRef<UIGestureRecognizer>& weak : waiters_) {
      Ref<UIGestureRecognizer> waiter = weak.lock();
      if (waiter && waiter->state_ == UIGestureRecognizerStatePossible) {
        waiter->setState(UIGestureRecognizerStateFailed);
      }
    }
  }
  sendActions();
}

void UIGestureRecognizer::requirementFailed() {
  if (state_ != UIGestureRecognizerStatePossible || pending_ == UIGestureRecognizerStatePossible) {
    return;
  }
  // The checks run again instead of a direct commit, because another required recogniser may still
  // be open, which postpones the move once more. The fingers may be up by now with no delivery to
  // follow, hence the reset.
  tryRecognize(pending_);
  resetIfDone();
}

void UIGestureRecognizer::sendActions() {
  Ref<UIGestureRecognizer> keep = self();
  // Iterates over a copy, since an action may add or remove targets.
  const std::vector<Target> targets = targets_;
  for (const Target& target : targets) {
    Ref<NSObject> object = target.object.lock();
    if (object == nullptr) continue;
    const std::string_view name = sel_getName(target.action);
    // A closing colon in the selector means the method takes the recogniser: "tapped:" gets it,
    // "tapped" gets no argument.
    if (name.ends_with(':')) {
      objc_msgSend(object, target.action, keep);
    } else {
      objc_msgSend(object, target.action);
    }
  }
  const auto handlers = handlers_;
  for (const auto& handler : handlers) handler(keep);
}

bool UIGestureRecognizer::canRunWith(const Ref<UIGestureRecognizer>& other) const {
  SEL sel =
      sel_registerName("gestureRecognizer:shouldRecognizeSimultaneouslyWithGestureRecognizer:");
  auto asks = [sel](const UIGestureRecognizer& a, const UIGestureRecognizer& b) {
    Ref<NSObject> delegate = a.delegate_.lock();
    if (delegate == nullptr || !delegate->respondsToSelector(sel)) return false;
    return objc_msgSend<bool>(
        delegate, sel,
        std::const_pointer_cast<UIGestureRecognizer>(
            std::static_pointer_cast<const UIGestureRecognizer>(a.shared_from_this())),
        std::const_pointer_cast<UIGestureRecognizer>(
            std::static_pointer_cast<const UIGestureRecognizer>(b.shared_from_this())));
  };
  // One YES is enough; the second delegate is asked only when the first declines or is missing.
  return asks(*this, *other) || asks(*other, *this);
}

// The other recognisers that share a touch of this sequence.
std::vector<Ref<UIGestureRecognizer>> UIGestureRecognizer::rivals() const {
  std::vector<Ref<UIGestureRecognizer>> found;
  // Rivals that share a finger already lifted count too. Two fingers can carry the same
  // recogniser, hence the duplicate check.
  for (const Ref<UITouch>& touch : sequence_) {
    for (const Ref<UIGestureRecognizer>& each : touch->gestureRecognizers()) {
      if (each.get() != this && std::ranges::find(found, each) == found.end()) {
        found.push_back(each);
      }
    }
  }
  return found;
}
