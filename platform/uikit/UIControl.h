#pragma once

#include <functional>
#include <vector>

#include "platform/uikit/UIView.h"

using UIControlState = unsigned long;
inline constexpr UIControlState UIControlStateNormal = 0;
inline constexpr UIControlState UIControlStateHighlighted = 1 << 0;
inline constexpr UIControlState UIControlStateDisabled = 1 << 1;
inline constexpr UIControlState UIControlStateSelected = 1 << 2;
inline constexpr UIControlState UIControlStateFocused = 1 << 3;

using UIControlEvents = unsigned long;
inline constexpr UIControlEvents UIControlEventTouchDown = 1 << 0;
inline constexpr UIControlEvents UIControlEventTouchDownRepeat = 1 << 1;
inline constexpr UIControlEvents UIControlEventTouchDragInside = 1 << 2;
inline constexpr UIControlEvents UIControlEventTouchDragOutside = 1 << 3;
inline constexpr UIControlEvents UIControlEventTouchDragEnter = 1 << 4;
inline constexpr UIControlEvents UIControlEventTouchDragExit = 1 << 5;
inline constexpr UIControlEvents UIControlEventTouchUpInside = 1 << 6;
inline constexpr UIControlEvents UIControlEventTouchUpOutside = 1 << 7;
inline constexpr UIControlEvents UIControlEventTouchCancel = 1 << 8;
inline constexpr UIControlEvents UIControlEventValueChanged = 1 << 12;
inline constexpr UIControlEvents UIControlEventPrimaryActionTriggered = 1 << 13;
inline constexpr UIControlEvents UIControlEventEditingDidBegin = 1 << 16;
inline constexpr UIControlEvents UIControlEventEditingChanged = 1 << 17;
inline constexpr UIControlEvents UIControlEventEditingDidEnd = 1 << 18;
inline constexpr UIControlEvents UIControlEventEditingDidEndOnExit = 1 << 19;
inline constexpr UIControlEvents UIControlEventAllTouchEvents = 0x0FFF;
inline constexpr UIControlEvents UIControlEventAllEditingEvents = 0xF0000;
inline constexpr UIControlEvents UIControlEventAllEvents = 0xFFFFFFFF;

// A control: enabled, selected and highlighted states, target-action pairs for control
// events, and touch tracking (down, drag inside/outside with enter/exit, up inside/outside,
// cancel) with the highlight following the finger. Targets are held weakly, as on the device;
// a null target sends the action up the responder chain. Main thread only.
class UIControl : public UIView {
  OBJC_CLASS(UIControl, UIView);

  using Handler = std::function<void(const Ref<UIControl>&, UIControlEvents)>;

  bool isEnabled() const { return enabled_; }
  virtual void setEnabled(bool enabled);
  bool isSelected() const { return selected_; }
  virtual void setSelected(bool selected) { selected_ = selected; }
  bool isHighlighted() const { return highlighted_; }
  virtual void setHighlighted(bool highlighted) { highlighted_ = highlighted; }
  UIControlState state() const;
  bool isTracking() const { return tracking_; }
  bool isTouchInside() const { return touchInside_; }

  void addTarget_action_forControlEvents(const Ref<NSObject>& target, SEL action,
                                         UIControlEvents events);
  // A null target or action matches every target or action.
  void removeTarget_action_forControlEvents(const Ref<NSObject>& target, SEL action,
                                            UIControlEvents events);
  // The native twin of a target-action pair.
  void addHandler_forControlEvents(Handler handler, UIControlEvents events);
  UIControlEvents allControlEvents() const;
  // Sends the actions registered for any of `events`, in the order they were added.
  void sendActionsForControlEvents(UIControlEvents events);
  void sendAction_to_forEvent(SEL action, const Ref<NSObject>& target, const Ref<UIEvent>& event);

  // A disabled control takes no touches (hit-testing passes through to what is behind).
  Ref<UIView> hitTest_withEvent(CGPoint point, const Ref<UIEvent>& event) override;

  // Tracking hooks; a subclass returns NO to stop tracking.
  virtual bool beginTrackingWithTouch_withEvent(const Ref<UITouch>& touch,
                                                const Ref<UIEvent>& event);
  virtual bool continueTrackingWithTouch_withEvent(const Ref<UITouch>& touch,
                                                   const Ref<UIEvent>& event);
  virtual void endTrackingWithTouch_withEvent(const Ref<UITouch>& touch, const Ref<UIEvent>& event);
  virtual void cancelTrackingWithEvent(const Ref<UIEvent>& event);

  void touchesBegan_withEvent(const UITouchSet& touches, const Ref<UIEvent>& event) override;
  void touchesMoved_withEvent(const UITouchSet& touches, const Ref<UIEvent>& event) override;
  void touchesEnded_withEvent(const UITouchSet& touches, const Ref<UIEvent>& event) override;
  void touchesCancelled_withEvent(const UITouchSet& touches, const Ref<UIEvent>& event) override;

 private:
  struct Action {
    WeakRef<NSObject> target;
    bool hasTarget = false;
    SEL action = nullptr;
    Handler handler;
    UIControlEvents events = 0;
  };

  void sendActions(UIControlEvents events, const Ref<UIEvent>& event);

  bool enabled_ = true;
  bool selected_ = false;
  bool highlighted_ = false;
  bool tracking_ = false;
  bool touchDown_ = false;  // a touch went down here and has not ended
  bool touchInside_ = false;
  std::vector<Action> actions_;
};
