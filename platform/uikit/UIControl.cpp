/*
 * Keeps a control's state flags and its list of registered actions, and turns touches into control
 * events. The touch methods first update the flags, then call the tracking hook, and last send the
 * events, so an action sees the new state. sendActions picks the entries whose mask meets the
 * events, calling handlers directly and passing selectors to the shared application. touchDown_
 * ties the phases together: moves, ends and cancels without an accepted touch down are ignored.
 */
#include "platform/uikit/UIControl.h"

#include <utility>

#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIEvent.h"

OBJC_IMPLEMENT(UIControl) {
  builder.scriptMethod<&UIControl::isEnabled>("isEnabled")
      .scriptMethod<&UIControl::setEnabled>("setEnabled:")
      .scriptMethod<&UIControl::isSelected>("isSelected")
      .scriptMethod<&UIControl::setSelected>("setSelected:")
      .scriptMethod<&UIControl::isHighlighted>("isHighlighted")
      .scriptMethod<&UIControl::setHighlighted>("setHighlighted:")
      .scriptMethod<&UIControl::state>("state")
      .scriptMethod<&UIControl::isTracking>("isTracking")
      .scriptMethod<&UIControl::isTouchInside>("isTouchInside")
      .method<&UIControl::addTarget_action_forControlEvents>("addTarget:action:forControlEvents:")
      .method<&UIControl::removeTarget_action_forControlEvents>(
          "removeTarget:action:forControlEvents:")
      .method<&UIControl::allControlEvents>("allControlEvents")
      .method<&UIControl::sendActionsForControlEvents>("sendActionsForControlEvents:")
      .method<&UIControl::sendAction_to_forEvent>("sendAction:to:forEvent:");
}

void UIControl::setEnabled(bool enabled) {
  enabled_ = enabled;
  // Goes through the virtual setter, so a subclass that overrides setHighlighted is told too.
  if (!enabled) setHighlighted(false);
}

UIControlState UIControl::state() const {
  // The flags combine: a control both highlighted and selected gives 1 | 4 = 5.
  UIControlState state = UIControlStateNormal;
  if (highlighted_) state |= UIControlStateHighlighted;
  if (!enabled_) state |= UIControlStateDisabled;
  if (selected_) state |= UIControlStateSelected;
  return state;
}

void UIControl::addTarget_action_forControlEvents(const Ref<NSObject>& target, SEL action,
                                                  UIControlEvents events) {
  if (action == nullptr || events == 0) return;
  for (Action& each : actions_) {
    // hasTarget is compared as well because a target that has been destroyed also locks to null,
    // and would otherwise pass for a pair registered with a null target.
    if (each.hasTarget == (target != nullptr) && each.target.lock() == target &&
        each.action == action) {
      // Registering the same pair again widens its mask instead of adding an entry, so one event
      // does not send the action twice.
      each.events |= events;
      return;
    }
  }
  actions_.push_back({target, target != nullptr, action, nullptr, events});
}

void UIControl::removeTarget_action_forControlEvents(const Ref<NSObject>& target, SEL action,
                                                     UIControlEvents events) {
  for (Action& each : actions_) {
    // Handlers have no target or selector to match, so even a removal with both null leaves them
    // in place.
    if (each.handler) continue;
    if (target != nullptr && each.target.lock() != target) continue;
    if (action != nullptr && each.action != action) continue;
    // Only the given events go: a pair registered for 1 | 64 keeps 1 after 64 is removed. Entries
    // left with no events are erased below.
    each.events &= ~events;
  }
  std::erase_if(actions_, [](const Action& each) { return each.events == 0; });
}

void UIControl::addHandler_forControlEvents(Handler handler, UIControlEvents events) {
  if (!handler || events == 0) return;
  // Unlike target-action pairs, handlers are not merged; adding one twice makes it run twice.
  actions_.push_back({{}, false, nullptr, std::move(handler), events});
}

UIControlEvents UIControl::allControlEvents() const {
  UIControlEvents events = 0;
  for (const Action& each : actions_) events |= each.events;
  return events;
}

void UIControl::sendActionsForControlEvents(UIControlEvents events) {
  sendActions(events, nullptr);
}

void UIControl::sendAction_to_forEvent(SEL action, const Ref<NSObject>& target,
                                       const Ref<UIEvent>& event) {
  UIApplication::sharedApplication()->sendAction_to_from_forEvent(action, target,
                                                                  shared_from_this(), event);
}

void UIControl::sendActions(UIControlEvents events, const Ref<UIEvent>& event) {
  // Holds a strong reference so the control outlives the loop even if an action drops its last
  // owner.
  Ref<UIControl> keep = std::static_pointer_cast<UIControl>(shared_from_this());
  const std::vector<Action> actions = actions_;  // an action may change the list
  for (const Action& each : actions) {
    // The handler receives just the events it registered for, not all those being sent. An entry
    // matching several of them still runs once.
    const UIControlEvents matched = each.events & events;
    if (matched == 0) continue;
    if (each.handler) {
      each.handler(keep, matched);
      continue;
    }
    Ref<NSObject> target = each.target.lock();
    // Without this check the null would be passed on as if the action had been registered with no
    // target.
    if (each.hasTarget && target == nullptr) continue;  // the target is gone
    sendAction_to_forEvent(each.action, target, event);
  }
}

Ref<UIView> UIControl::hitTest_withEvent(CGPoint point, const Ref<UIEvent>& event) {
  if (!enabled_) return nullptr;
  return UIView::hitTest_withEvent(point, event);
}

bool UIControl::beginTrackingWithTouch_withEvent(const Ref<UITouch>&, const Ref<UIEvent>&) {
  return true;
}

bool UIControl::continueTrackingWithTouch_withEvent(const Ref<UITouch>&, const Ref<UIEvent>&) {
  return true;
}

void UIControl::endTrackingWithTouch_withEvent(const Ref<UITouch>&, const Ref<UIEvent>&) {}

void UIControl::cancelTrackingWithEvent(const Ref<UIEvent>&) {}

void UIControl::touchesBegan_withEvent(const UITouchSet& touches, const Ref<UIEvent>& event) {
  // While one touch is being tracked, further touches down are ignored.
  if (!enabled_ || touches.empty() || tracking_) return;
  const Ref<UITouch>& touch = touches.front();
  touchDown_ = true;
  touchInside_ = true;
  setHighlighted(true);
  // The hook's answer affects tracking_ alone; touchDown_ stays set, so later moves and the end of
  // the touch still send their events.
  tracking_ = beginTrackingWithTouch_withEvent(touch, event);
  // A repeated tap sends both events in one mask, so an entry registered for both runs once.
  sendActions(touch->tapCount() > 1 ? UIControlEventTouchDown | UIControlEventTouchDownRepeat
                                    : UIControlEventTouchDown,
              event);
}

void UIControl::touchesMoved_withEvent(const UITouchSet& touches, const Ref<UIEvent>& event) {
  if (!touchDown_ || touches.empty()) return;
  const Ref<UITouch>& touch = touches.front();
  const bool inside = pointInside_withEvent(
      touch->locationInView(std::static_pointer_cast<UIView>(shared_from_this())), event);
  UIControlEvents events = inside ? UIControlEventTouchDragInside : UIControlEventTouchDragOutside;
  // Enter and exit are sent only on a crossing, together with the drag event: leaving the bounds
  // sends 8 | 32 = 40, and the next move outside sends just 8.
  if (inside != touchInside_) {
    events |= inside ? UIControlEventTouchDragEnter : UIControlEventTouchDragExit;
  }
  touchInside_ = inside;
  setHighlighted(inside);
  // Once the hook has answered false it is not asked again for this touch.
  if (tracking_) tracking_ = continueTrackingWithTouch_withEvent(touch, event);
  sendActions(events, event);
}

void UIControl::touchesEnded_withEvent(const UITouchSet& touches, const Ref<UIEvent>& event) {
  if (touches.empty()) return;
  // Reads and clears the flag in one step, so a second end or a cancel for the same touch does
  // nothing.
  if (!std::exchange(touchDown_, false)) return;
  const Ref<UITouch>& touch = touches.front();
  // Tested again at the final position, since the finger may have moved since the last move event.
  const bool inside = pointInside_withEvent(
      touch->locationInView(std::static_pointer_cast<UIView>(shared_from_this())), event);
  tracking_ = false;
  touchInside_ = inside;
  setHighlighted(false);
  endTrackingWithTouch_withEvent(touch, event);
  sendActions(inside ? UIControlEventTouchUpInside : UIControlEventTouchUpOutside, event);
}

void UIControl::touchesCancelled_withEvent(const UITouchSet&, const Ref<UIEvent>& event) {
  // Cancelling needs no touch position: the touch counts as outside, and neither touch-up event is
  // sent.
  if (!std::exchange(touchDown_, false)) return;
  tracking_ = false;
  touchInside_ = false;
  setHighlighted(false);
  cancelTrackingWithEvent(event);
  sendActions(UIControlEventTouchCancel, event);
}
