/*
 * Drives simulated touches into a 320 by 480 window and checks which gesture recognisers fire, in
 * which states, and what the view below them is told. A recogniser made by add() reports through
 * the runtime to a GestureTarget of its own, which stores the state at each callback, so the tests
 * compare whole state sequences, indexed by the order of the add() calls. Those sequences grow
 * over a test and are not reset between two inputs. Outcomes that depend on a delay need
 * loop().runFor between input and check, because time here is virtual. The last test checks
 * lifetimes through weak references instead.
 */
#include <cmath>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

#include "platform/objc/MessageSend.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UILongPressGestureRecognizer.h"
#include "platform/uikit/UIPanGestureRecognizer.h"
#include "platform/uikit/UIPinchGestureRecognizer.h"
#include "platform/uikit/UIRotationGestureRecognizer.h"
#include "platform/uikit/UIScreenEdgePanGestureRecognizer.h"
#include "platform/uikit/UISwipeGestureRecognizer.h"
#include "platform/uikit/UITapGestureRecognizer.h"
#include "platform/uikit/UITouchSimulator.h"
#include "platform/uikit/UIWindow.h"
#include "tests/platform/uikit/UIKitFixture.h"

namespace {

// A target reached through the runtime, and a delegate with switchable answers.
class GestureTarget : public NSObject {
  OBJC_CLASS(GestureTarget, NSObject);
  // The state has to be read during the callback: once the touches are up the recogniser is back
  // at Possible and the sequence could no longer be seen.
  void handle(Ref<UIGestureRecognizer> recognizer) { states.push_back(recognizer->state()); }
  std::vector<long> states;
};
OBJC_IMPLEMENT(GestureTarget) {
  // Must be the same selector that add() passes to sel_registerName, or the action would not
  // arrive here.
  builder.method<&GestureTarget::handle>("handle:");
}

// Both answers are plain fields read at the time of the question, so a test can flip one between
// two drags and keep the same delegate.
class GestureDelegate : public NSObject {
  OBJC_CLASS(GestureDelegate, NSObject);
  bool shouldBegin(Ref<UIGestureRecognizer>) { return begin; }
  bool simultaneous(Ref<UIGestureRecognizer>, Ref<UIGestureRecognizer>) { return together; }
  bool begin = true;
  bool together = false;
};
OBJC_IMPLEMENT(GestureDelegate) {
  // Only the selector strings tie these methods to UIKit's delegate protocol; the C++ names are
  // free to be shorter.
  builder.method<&GestureDelegate::shouldBegin>("gestureRecognizerShouldBegin:")
      .method<&GestureDelegate::simultaneous>(
          "gestureRecognizer:shouldRecognizeSimultaneouslyWithGestureRecognizer:");
}

// Records what the view itself was told.
class TouchView : public UIView {
  OBJC_CLASS(TouchView, UIView);
  // Each entry ends in a space, so an expected log does too, as in "began cancelled ". None of the
  // overrides calls the base class.
  void touchesBegan_withEvent(const UITouchSet&, const Ref<UIEvent>&) override { log += "began "; }
  void touchesEnded_withEvent(const UITouchSet&, const Ref<UIEvent>&) override { log += "ended "; }
  void touchesCancelled_withEvent(const UITouchSet&, const Ref<UIEvent>&) override {
    log += "cancelled ";
  }
  std::string log;
};
OBJC_IMPLEMENT(TouchView) {}

// Short forms that let a sequence read as {B, C, E}. A tap or a swipe is a discrete gesture and
// reports a lone E.
constexpr long P = UIGestureRecognizerStatePossible;
constexpr long B = UIGestureRecognizerStateBegan;
constexpr long C = UIGestureRecognizerStateChanged;
constexpr long E = UIGestureRecognizerStateEnded;
constexpr long X = UIGestureRecognizerStateCancelled;
using States = std::vector<long>;

class UIGestureRecognizerTest : public UIKitFixture {
 protected:
  void SetUp() override {
    // The base goes first because it resets the shared UIKit state; the window is built on top of
    // that and unhidden so that touches can reach it.
    UIKitFixture::SetUp();
    window = objc_new<UIWindow>();
    window->setFrame(CGRectMake(0, 0, 320, 480));
    window->setHidden(false);
    view = objc_new<TouchView>();
    // The view fills the window from its origin, so a touch point has the same coordinates in
    // both.
    view->setFrame(CGRectMake(0, 0, 320, 480));
    window->addSubview(view);
  }

  // Attaches a new recogniser to the view with a target of its own. The target is stored in call
  // order, so the first recogniser added is statesOf(0), the second statesOf(1).
  template <class R>
  Ref<R> add() {
    auto recognizer = objc_new<R>();
    auto target = objc_new<GestureTarget>();
    targets.push_back(target);
    recognizer->initWithTarget_action(target, sel_registerName("handle:"));
    view->addGestureRecognizer(recognizer);
    return recognizer;
  }
  const States& statesOf(std::size_t index) const { return targets[index]->states; }

  Ref<UIWindow> window;
  Ref<TouchView> view;
  std::vector<Ref<GestureTarget>> targets;
};

// Tap, long press and pan on one view: each input is taken by exactly one of them.
TEST_F(UIGestureRecognizerTest, TapLongPressAndPanCompeteForOneTouch) {
  // An empty list means that the recogniser's action must not run at all for that input.
  struct Case {
    const char* name;
    std::function<void()> input;
    States tap, longPress, pan;
  };
  const Case cases[] = {
      {"quick tap",
       [] {
         UITouchSimulator::tap({100, 100});
       },
       {E},
       {},
       {}},
      {"hold",
       [] {
         // The finger rests in place, so the long press begins and ends with no Changed between.
         UITouchSimulator::longPress({100, 100}, 0.8);
       },
       {},
       {B, E},
       {}},
      {"hold then drag",
       [] {
         // Each step is a point and a time in seconds. The press has begun before the step at 0.6,
         // so that step and the one at 0.7 each give a Changed. The 50 point move would be enough
         // for a pan, but the press already owns the touch.
         UITouchSimulator::drag({{{100, 100}, 0}, {{100, 100}, 0.6}, {{150, 100}, 0.7}});
       },
       {},
       {B, C, C, E},
       {}},
      {"drag",
       [] {
         // The first 5 points are too few to start the pan. It begins at the step to 140, changes
         // at 180 and ends on lifting, hence B, C, E.
         UITouchSimulator::drag(
             {{{100, 100}, 0}, {{105, 100}, 0.05}, {{140, 100}, 0.1}, {{180, 100}, 0.15}});
       },
       {},
       {},
       {B, C, E}},
      {"small wobble still taps",
       [] {
         // 6 points across and 4 down are about 7.2 points in all: too little to start the pan or
         // to spoil the tap.
         UITouchSimulator::drag({{{100, 100}, 0}, {{106, 104}, 0.05}});
       },
       {E},
       {},
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Dropping the old targets makes the indices start at 0 again for this case.
    targets.clear();
    // Walks a copy, since each removal changes the view's own list.
    for (auto r : std::vector<Ref<UIGestureRecognizer>>(view->gestureRecognizers())) {
      view->removeGestureRecognizer(r);
    }
    // The order of these three calls fixes the indices checked below: 0 tap, 1 long press, 2 pan.
    Ref<UITapGestureRecognizer> tap = add<UITapGestureRecognizer>();
    Ref<UILongPressGestureRecognizer> press = add<UILongPressGestureRecognizer>();
    Ref<UIPanGestureRecognizer> pan = add<UIPanGestureRecognizer>();
    c.input();
    // Lets pending timers run out, so a recogniser that fires late would show up in the lists.
    loop().runFor(1);
    EXPECT_EQ(statesOf(0), c.tap);
    EXPECT_EQ(statesOf(1), c.longPress);
    EXPECT_EQ(statesOf(2), c.pan);
    EXPECT_EQ(tap->state(), P);  // all reset once the touches are up
    EXPECT_EQ(press->state(), P);
    EXPECT_EQ(pan->state(), P);
  }
}

TEST_F(UIGestureRecognizerTest, SwipeThatRequiresThePanToFailWaitsForIt) {
  Ref<UISwipeGestureRecognizer> swipe = add<UISwipeGestureRecognizer>();
  Ref<UIPanGestureRecognizer> pan = add<UIPanGestureRecognizer>();
  // Without this the two would compete for the same touch; with it the swipe holds back until the
  // pan has failed.
  swipe->requireGestureRecognizerToFail(pan);
  auto delegate = objc_new<GestureDelegate>();
  pan->setDelegate(delegate);
  // A rightward move of 110 points in 0.15 seconds, which suits both recognisers: right is the
  // default direction of a swipe.
  const std::vector<UITouchSimulator::Step> fling{
      {{50, 100}, 0}, {{80, 100}, 0.05}, {{120, 100}, 0.1}, {{160, 100}, 0.15}};

  UITouchSimulator::drag(fling);  // the pan wins: the swipe fails
  EXPECT_EQ(statesOf(0), States{});
  // The pan begins at 80, changes at 120 and 160 and ends when the finger lifts.
  EXPECT_EQ(statesOf(1), (States{B, C, C, E}));

  delegate->begin = false;  // the pan may not begin: it fails, so the swipe goes ahead
  UITouchSimulator::drag(fling);
  EXPECT_EQ(statesOf(0), States{E});
  // Unchanged from the first fling: a pan refused by its delegate sends no action.
  EXPECT_EQ(statesOf(1), (States{B, C, C, E}));

  // The delegate still refuses the pan, so the pan is not what holds the swipe back here; that
  // leaves the direction.
  UITouchSimulator::drag({{{160, 100}, 0}, {{120, 100}, 0.05}, {{80, 100}, 0.1}});
  EXPECT_EQ(statesOf(0), States{E});  // leftwards is not its direction
}

TEST_F(UIGestureRecognizerTest, DoubleTapAndSingleTapThatRequiresItToFail) {
  Ref<UITapGestureRecognizer> single = add<UITapGestureRecognizer>();
  Ref<UITapGestureRecognizer> twice = add<UITapGestureRecognizer>();
  twice->setNumberOfTapsRequired(2);
  single->requireGestureRecognizerToFail(twice);

  UITouchSimulator::tap({100, 100});
  EXPECT_EQ(statesOf(0), States{});  // waits for the double tap to fail
  // Long enough for the wait for a second tap to run out; only then may the single tap fire.
  loop().runFor(0.4);
  EXPECT_EQ(statesOf(0), States{E});

  // Two taps 0.1 seconds and about 2 points apart count as one double tap. The single tap's list
  // keeps just the E from before, even after a further second in which it could have fired late.
  UITouchSimulator::tap({100, 100});
  loop().runFor(0.1);
  UITouchSimulator::tap({102, 101});
  loop().runFor(1);
  EXPECT_EQ(statesOf(0), States{E});
  EXPECT_EQ(statesOf(1), States{E});
}

// A button's single tap is the button's, not a one-tap recogniser's of the view around it;
// other taps and other recognisers are unaffected.
TEST_F(UIGestureRecognizerTest, AControlsOwnSingleTapWinsOverTheViewAroundIt) {
  Ref<UITapGestureRecognizer> single = add<UITapGestureRecognizer>();
  Ref<UITapGestureRecognizer> twice = add<UITapGestureRecognizer>();
  twice->setNumberOfTapsRequired(2);
  Ref<UIButton> button = UIButton::buttonWithType(UIButtonTypeSystem);
  // Covers x 100 to 160 and y 100 to 140, so the taps at 120 and 121 land on the button and the
  // one at (20, 20) beside it.
  button->setFrame(CGRectMake(100, 100, 60, 40));
  int pressed = 0;
  button->addHandler_forControlEvents([&](const Ref<UIControl>&, UIControlEvents) { ++pressed; },
                                      UIControlEventTouchUpInside);
  view->addSubview(button);

  UITouchSimulator::tap({120, 120});
  // Outlasts the wait for a second tap, so that the next tap is not paired with this one.
  loop().runFor(0.5);
  EXPECT_EQ(pressed, 1);
  EXPECT_EQ(statesOf(0), States{});
  UITouchSimulator::tap({20, 20});
  loop().runFor(0.5);
  EXPECT_EQ(statesOf(0), States{E});
  UITouchSimulator::tap({120, 120});
  loop().runFor(0.1);
  UITouchSimulator::tap({121, 121});
  loop().runFor(0.5);
  EXPECT_EQ(statesOf(1), States{E});  // the double tap is not the button's
}

TEST_F(UIGestureRecognizerTest, RecognitionCancelsTheViewsTouchesUnlessTurnedOff) {
  Ref<UIPanGestureRecognizer> pan = add<UIPanGestureRecognizer>();
  // Once the pan begins the view's touch is cancelled, and lifting the finger later adds no
  // "ended".
  UITouchSimulator::drag({{{100, 100}, 0}, {{150, 100}, 0.1}, {{200, 100}, 0.2}});
  EXPECT_EQ(view->log, "began cancelled ");
  view->log.clear();
  // The log was cleared just before, so what follows comes from this second drag alone: the view
  // now keeps its touch up to the lift.
  pan->setCancelsTouchesInView(false);
  UITouchSimulator::drag({{{100, 100}, 0}, {{150, 100}, 0.1}});
  EXPECT_EQ(view->log, "began ended ");
}

TEST_F(UIGestureRecognizerTest, PanReportsTranslationAndVelocityInTheViewsSpace) {
  Ref<UIPanGestureRecognizer> pan = add<UIPanGestureRecognizer>();
  std::vector<CGPoint> translations, velocities;
  // A second view at double size, used only to convert into: a distance on screen measures half as
  // much in its coordinates.
  auto scaled = objc_new<UIView>();
  scaled->setFrame(CGRectMake(0, 0, 100, 100));
  scaled->setTransform(CGAffineTransformMakeScale(2, 2));
  window->addSubview(scaled);
  // Runs at each state change, so the drag below records three entries: for Began, Changed and
  // Ended.
  pan->addHandler([&](const Ref<UIGestureRecognizer>&) {
    translations.push_back(pan->translationInView(view));
    velocities.push_back(pan->velocityInView(scaled));
  });
  UITouchSimulator::drag({{{200, 200}, 0}, {{200, 230}, 0.1}, {{200, 260}, 0.2}});
  ASSERT_EQ(translations.size(), 3u);
  // Translation counts from where the finger went down: 230 - 200 is 30 at Began, 260 - 200 is 60
  // at the end, as lifting moves nothing.
  EXPECT_EQ(translations[0], CGPointMake(0, 30));
  EXPECT_EQ(translations[2], CGPointMake(0, 60));
  EXPECT_NEAR(velocities[1].y, 150, 1e-6);  // 300 points/s on screen, half in a 2x view

  // Rebasing the translation mid-gesture.
  translations.clear();
  // Both handlers are attached from here on. Zeroing at Began, with the finger at 230, leaves only
  // the rest of the way to 260, so the last translation is 30 instead of 60.
  pan->addHandler([&](const Ref<UIGestureRecognizer>& r) {
    if (r->state() == B) pan->setTranslation_inView({0, 0}, view);
  });
  UITouchSimulator::drag({{{200, 200}, 0}, {{200, 230}, 0.1}, {{200, 260}, 0.2}});
  EXPECT_EQ(translations.back(), CGPointMake(0, 30));
}

TEST_F(UIGestureRecognizerTest, PinchAndRotationMeasureTwoFingers) {
  Ref<UIPinchGestureRecognizer> pinch = add<UIPinchGestureRecognizer>();
  Ref<UIRotationGestureRecognizer> rotation = add<UIRotationGestureRecognizer>();
  auto delegate = objc_new<GestureDelegate>();
  delegate->together = true;
  pinch->setDelegate(delegate);
  double lastScale = 0;
  pinch->addHandler([&](const Ref<UIGestureRecognizer>&) { lastScale = pinch->scale(); });
  UITouchSimulator::pinch({160, 240}, 2, 0.25);
  // Only the first and last states are compared, as the number of Changed callbacks between
  // depends on how many steps the simulator takes.
  EXPECT_EQ(statesOf(0).front(), B);
  EXPECT_EQ(statesOf(0).back(), E);
  EXPECT_NEAR(lastScale, 2, 1e-9);
  EXPECT_EQ(statesOf(1), States{});  // a straight spread does not turn

  // A quarter turn of the finger pair, clockwise on the screen.
  std::vector<Ref<UITouch>> fingers = UITouchSimulator::down({{110, 240}, {210, 240}});
  double lastRotation = 0;
  rotation->addHandler(
      [&](const Ref<UIGestureRecognizer>&) { lastRotation = rotation->rotation(); });
  // Ten steps of 9 degrees. At i = 5 the left finger is near (124.6, 204.6), at i = 10 at (160,
  // 190), straight above the centre. With y growing downwards, the left finger going up is a
  // clockwise turn.
  for (int i = 1; i <= 10; ++i) {
    loop().runFor(0.02);
    const double a = std::numbers::pi / 2 * i / 10;
    // Both fingers move in one call and stay opposite each other, so they remain 100 points apart
    // and the pair turns without spreading.
    UITouchSimulator::move({{fingers[0], {160 - 50 * std::cos(a), 240 - 50 * std::sin(a)}},
                            {fingers[1], {160 + 50 * std::cos(a), 240 + 50 * std::sin(a)}}});
  }
  UITouchSimulator::up(fingers);
  EXPECT_EQ(statesOf(1).front(), B);
  EXPECT_EQ(statesOf(1).back(), E);
  EXPECT_NEAR(lastRotation, std::numbers::pi / 2, 1e-9);
}

TEST_F(UIGestureRecognizerTest, ScreenEdgePanStartsOnlyAtItsEdge) {
  Ref<UIScreenEdgePanGestureRecognizer> edge = add<UIScreenEdgePanGestureRecognizer>();
  edge->setEdges(UIRectEdgeLeft);
  // Starts 100 points in from the left edge, so the length of the drag does not matter.
  UITouchSimulator::drag({{{100, 100}, 0}, {{200, 100}, 0.1}});
  EXPECT_EQ(statesOf(0), States{});
  // Starts 5 points from the edge. The single move gives Began and the lift gives Ended, with no
  // step left for a Changed.
  UITouchSimulator::drag({{{5, 100}, 0}, {{100, 100}, 0.1}});
  EXPECT_EQ(statesOf(0), (States{B, E}));
}

TEST_F(UIGestureRecognizerTest, DisabledOrDetachedRecognisersTakeNoTouches) {
  Ref<UITapGestureRecognizer> tap = add<UITapGestureRecognizer>();
  tap->setEnabled(false);
  UITouchSimulator::tap({100, 100});
  EXPECT_EQ(statesOf(0), States{});
  // Turned off while waiting for a second tap, it is ready again once back on.
  tap->setEnabled(true);
  tap->setNumberOfTapsRequired(2);
  // The first of two taps. Switching off and on discards it, so the two taps after the pause form
  // a fresh pair and give exactly one E.
  UITouchSimulator::tap({100, 100});
  tap->setEnabled(false);
  tap->setEnabled(true);
  loop().runFor(1);
  UITouchSimulator::tap({100, 100});
  loop().runFor(0.1);
  UITouchSimulator::tap({100, 100});
  EXPECT_EQ(statesOf(0), States{E});
  // The target keeps its list after the removal, so an unchanged single E shows that the last tap
  // was not seen.
  view->removeGestureRecognizer(tap);
  UITouchSimulator::tap({100, 100});
  EXPECT_EQ(statesOf(0), States{E});
  EXPECT_EQ(tap->view(), nullptr);
  EXPECT_FALSE(UITouchSimulator::tap({1000, 1000}));  // no window there
}

}  // namespace

// A view whose single tap still waits for its double tap is freed once nothing else holds it:
// the touches its recognisers keep must not keep the view or the recognisers alive.
TEST_F(UIGestureRecognizerTest, ViewWaitingForADoubleTapIsFreedWhenReleased) {
  // Released at once, while the wait for a second tap is still running, and after that wait has
  // run out.
  for (const double wait : {0.0, 0.1, 1.0}) {
    SCOPED_TRACE(wait);
    // Declared outside the inner block so that they outlive the strong references made in it.
    WeakRef<UIView> weakView;
    WeakRef<UIGestureRecognizer> weakSingle;
    {
      auto tapped = objc_new<UIView>();
      tapped->setFrame(CGRectMake(0, 0, 100, 100));
      window->addSubview(tapped);
      auto single = objc_new<UITapGestureRecognizer>();
      auto twice = objc_new<UITapGestureRecognizer>();
      twice->setNumberOfTapsRequired(2);
      single->requireGestureRecognizerToFail(twice);
      tapped->addGestureRecognizer(single);
      tapped->addGestureRecognizer(twice);
      ASSERT_TRUE(UITouchSimulator::tap({50, 50}));
      loop().runFor(wait);
      // Takes away the window's hold on the view. The locals go at the end of the block, and after
      // that a surviving object could only be held by a leftover touch, timer or cycle.
      tapped->removeFromSuperview();
      weakView = tapped;
      weakSingle = single;
    }
    EXPECT_TRUE(weakView.expired());
    EXPECT_TRUE(weakSingle.expired());
    loop().runFor(1);  // a pending timer finds nothing to touch
  }
}
