/*
 * Drives a control in a window with simulated touches and checks the events it fires, its state,
 * and where its actions end up. A catch-all handler records each event mask in the order sent, and
 * small responder classes count or log the actions that reach them through the runtime. The later
 * tests follow actions without a target, and the links between responders, up from a view to the
 * application.
 */
#include <string>
#include <vector>

#include "platform/uikit/UIControl.h"
#include "platform/uikit/UITouchSimulator.h"
#include "platform/uikit/UIViewController.h"
#include "platform/uikit/UIWindow.h"
#include "tests/platform/uikit/UIKitFixture.h"

namespace {

// An action target reached through the runtime, with the three action shapes.
class ControlTarget : public UIResponder {
  // Each method logs a word for what it was given, so the log shows both which shape was called
  // and whether its argument was there.
  OBJC_CLASS(ControlTarget, UIResponder);
  void bare() { log.push_back("bare"); }
  void withSender(Ref<NSObject> sender) { log.push_back(sender ? "sender" : "nil"); }
  void withEvent(Ref<NSObject>, Ref<NSObject> event) { log.push_back(event ? "event" : "noevent"); }
  std::vector<std::string> log;
};
OBJC_IMPLEMENT(ControlTarget) {
  builder.method<&ControlTarget::bare>("bare")
      .method<&ControlTarget::withSender>("withSender:")
      .method<&ControlTarget::withEvent>("withEvent:forEvent:");
}

// Answers withSender: but is not focusable itself, so an action gets here only by climbing from a
// view inside it.
class ChainView : public UIView {
  OBJC_CLASS(ChainView, UIView);
  void withSender(Ref<NSObject>) { ++received; }
  int received = 0;
};
OBJC_IMPLEMENT(ChainView) {
  builder.method<&ChainView::withSender>("withSender:");
}

// Can take the focus but has no withSender:, which makes it a starting point that must pass the
// action on.
class FocusView : public UIView {
  OBJC_CLASS(FocusView, UIView);
  bool canBecomeFirstResponder() const override { return true; }
};
OBJC_IMPLEMENT(FocusView) {}

class UIControlTest : public UIKitFixture {
 protected:
  // The control covers x 100 to 200 and y 100 to 150; the touch points in the tests are chosen
  // against that box.
  void SetUp() override {
    UIKitFixture::SetUp();
    window = objc_new<UIWindow>();
    window->setFrame(CGRectMake(0, 0, 320, 480));
    window->setHidden(false);
    control = objc_new<UIControl>();
    control->setFrame(CGRectMake(100, 100, 100, 50));
    window->addSubview(control);
    // Events sent together arrive as one mask in one call, so one entry in fired may hold several
    // bits.
    control->addHandler_forControlEvents(
        [this](const Ref<UIControl>&, UIControlEvents events) { fired.push_back(events); },
        UIControlEventAllEvents);
  }

  Ref<UIWindow> window;
  Ref<UIControl> control;
  std::vector<UIControlEvents> fired;
};

TEST_F(UIControlTest, TracksATouchThroughDragsAndLift) {
  // The same touch object has to be passed to move and up, or the control would not see one
  // continuous gesture.
  std::vector<Ref<UITouch>> finger = UITouchSimulator::down({{150, 120}});
  EXPECT_TRUE(control->isHighlighted());
  EXPECT_EQ(control->state(), UIControlStateHighlighted);
  UITouchSimulator::move({{finger[0], {160, 125}}});
  // x = 300 is 100 points past the right edge. Crossing the edge adds the exit bit to the outside
  // drag, and the next move, already outside, carries the drag bit alone.
  UITouchSimulator::move({{finger[0], {300, 125}}});  // leaves
  EXPECT_FALSE(control->isHighlighted());
  UITouchSimulator::move({{finger[0], {310, 125}}});
  UITouchSimulator::move({{finger[0], {150, 125}}});  // comes back
  UITouchSimulator::up(finger);
  // Six entries for six steps: the down, four moves and the lift.
  EXPECT_EQ(fired, (std::vector<UIControlEvents>{
                       UIControlEventTouchDown, UIControlEventTouchDragInside,
                       UIControlEventTouchDragOutside | UIControlEventTouchDragExit,
                       UIControlEventTouchDragOutside,
                       UIControlEventTouchDragInside | UIControlEventTouchDragEnter,
                       UIControlEventTouchUpInside}));
  EXPECT_FALSE(control->isHighlighted());

  fired.clear();
  finger = UITouchSimulator::down({{150, 120}});
  UITouchSimulator::move({{finger[0], {300, 300}}});
  UITouchSimulator::up(finger);
  EXPECT_EQ(fired.back(), UIControlEventTouchUpOutside);

  fired.clear();
  UITouchSimulator::down({{150, 120}});
  UITouchSimulator::cancelAll();
  EXPECT_EQ(fired.back(), UIControlEventTouchCancel);

  fired.clear();  // a quick second tap repeats the touch down
  UITouchSimulator::tap({150, 120});
  UITouchSimulator::tap({150, 120});
  // Each tap gives two entries, a down and an up, so index 2 is the down of the second tap.
  EXPECT_EQ(fired[2], UIControlEventTouchDown | UIControlEventTouchDownRepeat);
}

TEST_F(UIControlTest, DisabledControlLetsTheTouchPassThrough) {
  control->setEnabled(false);
  EXPECT_EQ(control->state(), UIControlStateDisabled);
  UITouchSimulator::tap({150, 120});
  EXPECT_TRUE(fired.empty());
  control->setEnabled(true);
  control->setSelected(true);
  // The state is exactly the selected bit, so enabling the control has removed the disabled one.
  EXPECT_EQ(control->state(), UIControlStateSelected);
}

TEST_F(UIControlTest, TargetActionShapesWeakTargetsAndTheResponderChain) {
  auto target = objc_new<ControlTarget>();
  control->addTarget_action_forControlEvents(target, sel_registerName("bare"),
                                             UIControlEventTouchUpInside);
  control->addTarget_action_forControlEvents(target, sel_registerName("withSender:"),
                                             UIControlEventTouchUpInside);
  control->addTarget_action_forControlEvents(target, sel_registerName("withEvent:forEvent:"),
                                             UIControlEventTouchUpInside);
  // All three actions are kept for one event and run in the order they were added.
  UITouchSimulator::tap({150, 120});
  EXPECT_EQ(target->log, (std::vector<std::string>{"bare", "sender", "event"}));

  // A null action stands for all actions of this target, so one call removes the three.
  control->removeTarget_action_forControlEvents(target, nullptr, UIControlEventAllEvents);
  target->log.clear();
  control->sendActionsForControlEvents(UIControlEventTouchUpInside);
  EXPECT_TRUE(target->log.empty());

  // The target is held weakly: once gone, nothing is sent to it.
  {
    auto shortLived = objc_new<ControlTarget>();
    control->addTarget_action_forControlEvents(shortLived, sel_registerName("bare"),
                                               UIControlEventValueChanged);
  }
  // There is nothing left to inspect; the check is that the send gets through although its target
  // has been destroyed.
  control->sendActionsForControlEvents(UIControlEventValueChanged);

  // A nil target goes up the chain from the first responder to the first that answers.
  auto chain = objc_new<ChainView>();
  auto focused = objc_new<FocusView>();
  window->addSubview(chain);
  chain->addSubview(focused);
  control->addTarget_action_forControlEvents(nullptr, sel_registerName("withSender:"),
                                             UIControlEventEditingChanged);
  // The chain view is already in the window, but without a first responder the search has no place
  // to start.
  control->sendActionsForControlEvents(UIControlEventEditingChanged);  // no first responder
  EXPECT_EQ(chain->received, 0);
  // An assertion, since the count below means nothing if the focus was refused.
  ASSERT_TRUE(focused->becomeFirstResponder());
  control->sendActionsForControlEvents(UIControlEventEditingChanged);
  EXPECT_EQ(chain->received, 1);
}

TEST_F(UIControlTest, ResponderChainRunsViewControllerSuperviewWindowApplication) {
  auto controller = objc_new<UIViewController>();
  Ref<UIView> root = controller->view();
  // Must come before the checks: the controller's next responder is the superview of its view,
  // here the window.
  window->addSubview(root);
  auto child = objc_new<UIView>();
  root->addSubview(child);
  EXPECT_EQ(child->nextResponder(), root);
  EXPECT_EQ(root->nextResponder(), controller);
  EXPECT_EQ(controller->nextResponder(), window);
  EXPECT_EQ(window->nextResponder(), UIApplication::sharedApplication());

  EXPECT_FALSE(child->becomeFirstResponder());  // a plain view cannot
  // The refused request must leave no first responder behind.
  EXPECT_EQ(UIResponder::firstResponder(), nullptr);
}

}  // namespace
