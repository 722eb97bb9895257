/*
 * Checks how views and layers behave without looking at pixels: hit testing, coordinate
 * conversion, autoresizing, layout passes, property limits and animations. Time and deferred work
 * move when a test drives the fixture's loop(): runUntilIdle lets pending layout and completions
 * happen, and runFor advances the clock by a given number of seconds. Animation tests read the
 * model value, which changes at once, beside the presentation layer, which follows the clock. The
 * order of those steps is therefore part of what each test states.
 */
#include <cmath>
#include <functional>
#include <numbers>

#include "platform/uikit/CABasicAnimation.h"
#include "platform/uikit/UIWindow.h"
#include "tests/platform/uikit/UIKitFixture.h"

namespace {

class UIViewTest : public UIKitFixture {};

Ref<UIView> makeView(CGRect frame) {
  auto view = objc_new<UIView>();
  view->setFrame(frame);
  return view;
}

// Turns go through sine and cosine, so coordinates may be off by a rounding error.
void expectNear(CGPoint actual, CGPoint expected) {
  EXPECT_NEAR(actual.x, expected.x, 1e-9);
  EXPECT_NEAR(actual.y, expected.y, 1e-9);
}

// A 200x200 container at (10, 10) with a 50x50 child at (20, 20); each case changes one thing
// and taps one point of the container.
TEST_F(UIViewTest, HitTestingFollowsVisibilityInteractionAndGeometry) {
  struct Case {
    const char* name;
    std::function<void(UIView& container, UIView& child)> change;
    CGPoint point;  // in the container
    const char* expected;
  };
  // The child covers 20 up to but not including 70, so x = 70 misses it. Doubled about its center
  // (45, 45) it covers -5 to 95, which takes in (10, 10). Alpha 0.01 is still touchable and
  // anything below is not. With a bounds origin of 100, the point (130, 30) lies in the visible
  // container but far right of the child.
  const Case cases[] = {
      {"child", [](UIView&, UIView&) {}, {30, 30}, "child"},
      {"container beside the child", [](UIView&, UIView&) {}, {100, 100}, "container"},
      {"outside everything", [](UIView&, UIView&) {}, {250, 30}, "none"},
      {"hidden child", [](UIView&, UIView& c) { c.setHidden(true); }, {30, 30}, "container"},
      {"child alpha below 0.01",
       [](UIView&, UIView& c) { c.setAlpha(0.009); },
       {30, 30},
       "container"},
      {"child alpha at 0.01", [](UIView&, UIView& c) { c.setAlpha(0.01); }, {30, 30}, "child"},
      {"child interaction off",
       [](UIView&, UIView& c) { c.setUserInteractionEnabled(false); },
       {30, 30},
       "container"},
      {"container interaction off",
       [](UIView& p, UIView&) { p.setUserInteractionEnabled(false); },
       {30, 30},
       "none"},
      {"right edge is outside", [](UIView&, UIView&) {}, {70, 30}, "container"},
      // A child sticking out of its parent is not hit outside the parent, clipped or not.
      {"child outside parent, unclipped",
       [](UIView&, UIView& c) { c.setFrame(CGRectMake(180, 20, 50, 50)); },
       {210, 30},
       "none"},
      {"child outside parent, clipped",
       [](UIView& p, UIView& c) {
         p.setClipsToBounds(true);
         // The child now spans 180 to 230 in a container that ends at 200. The point 190 is inside
         // both, so the child is hit even though part of it is cut off.
         c.setFrame(CGRectMake(180, 20, 50, 50));
       },
       {190, 30},
       "child"},
      {"scaled child covers more",
       [](UIView&, UIView& c) { c.setTransform(CGAffineTransformMakeScale(2, 2)); },
       {10, 10},
       "child"},
      {"rotated child leaves its corner",
       [](UIView&, UIView& c) {
         // Turned by 45 degrees, the square's side faces its old corner. The side is 25 from the
         // center, while (21, 21) is about 33.9 away, so the point falls to the container.
         c.setTransform(CGAffineTransformMakeRotation(std::numbers::pi / 4));
       },
       {21, 21},
       "container"},
      {"bounds origin shifts the content",
       [](UIView& p, UIView&) { p.setBounds(CGRectMake(100, 0, 200, 200)); },
       {130, 30},
       "container"},
  };
  // Each case builds its own window and views, since the changes would otherwise carry over to the
  // next one.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto window = objc_new<UIWindow>();
    window->setFrame(CGRectMake(0, 0, 320, 480));
    window->setHidden(false);
    Ref<UIView> container = makeView(CGRectMake(10, 10, 200, 200));
    Ref<UIView> child = makeView(CGRectMake(20, 20, 50, 50));
    window->addSubview(container);
    container->addSubview(child);
    // The change must come before the conversion below, so that the tapped point goes through the
    // altered geometry. In the bounds case (130, 30) becomes (130 - 100 + 10, 30 + 10) = (40, 40)
    // in the window.
    c.change(*container, *child);
    Ref<UIView> hit =
        window->hitTest_withEvent(container->convertPoint_toView(c.point, window), nullptr);
    const char* name = hit == child ? "child" : hit == container ? "container" : "none";
    // A hit on the window itself means the tap missed both views under test.
    if (hit == window) name = "none";
    EXPECT_STREQ(name, c.expected);
  }
}

TEST_F(UIViewTest, ConvertsPointsAndRectsBetweenAnyTwoViewsThroughTransforms) {
  Ref<UIView> root = makeView(CGRectMake(0, 0, 400, 400));
  Ref<UIView> a = makeView(CGRectMake(100, 100, 100, 100));
  Ref<UIView> b = makeView(CGRectMake(10, 10, 20, 20));
  Ref<UIView> c = makeView(CGRectMake(300, 0, 50, 50));
  root->addSubview(a);
  a->addSubview(b);
  root->addSubview(c);

  // The origins add up along the way: 100 + 10 on both axes.
  expectNear(b->convertPoint_toView({0, 0}, root), {110, 110});
  // Goes up to the common root and down again: 110 - 300 = -190 across, 110 - 0 down. Asking from
  // the other side must give the same.
  expectNear(b->convertPoint_toView({0, 0}, c), {-190, 110});
  expectNear(c->convertPoint_fromView({0, 0}, b), {-190, 110});

  // A quarter turn clockwise about a's center (150, 150): a's top left goes to its top right.
  a->setTransform(CGAffineTransformMakeRotation(std::numbers::pi / 2));
  expectNear(a->convertPoint_toView({0, 0}, root), {200, 100});
  expectNear(a->convertPoint_fromView({200, 100}, root), {0, 0});
  // In a, b covers 10 to 30, which is -40 to -20 from a's center. The turn sends (x, y) to (-y,
  // x), so b lands at 170 to 190 across and 110 to 130 down.
  const CGRect turned = b->convertRect_toView(b->bounds(), root);
  EXPECT_NEAR(turned.origin.x, 170, 1e-9);
  EXPECT_NEAR(turned.origin.y, 110, 1e-9);
  EXPECT_NEAR(turned.size.width, 20, 1e-9);
  // A square turned by a quarter keeps its outline, so the frame stays 100 wide.
  EXPECT_NEAR(a->frame().size.width, 100, 1e-9);

  // Scale doubles the frame about the center; the bounds stay.
  a->setTransform(CGAffineTransformMakeScale(2, 2));
  EXPECT_EQ(a->frame(), CGRectMake(50, 50, 200, 200));
  EXPECT_EQ(a->bounds(), CGRectMake(0, 0, 100, 100));
  // b's corner is 40 from a's center on each axis; doubled that is 80, and 150 - 80 = 70.
  expectNear(b->convertPoint_toView({0, 0}, root), {70, 70});

  // Views in different trees meet in screen space; a scrolled bounds origin shifts children.
  Ref<UIView> other = makeView(CGRectMake(5, 5, 10, 10));
  expectNear(other->convertPoint_toView({0, 0}, root), {5, 5});
  // Back to identity first, so the next result comes from the bounds origin alone.
  a->setTransform(CGAffineTransformIdentity);
  a->setBounds(CGRectMake(0, 40, 100, 100));
  // The origin of 40 lifts the children: 100 + 10 - 40 = 70.
  expectNear(b->convertPoint_toView({0, 0}, root), {110, 70});
}

TEST_F(UIViewTest, AutoresizingSharesTheChangeAmongFlexibleParts) {
  struct Case {
    UIViewAutoresizing mask;
    CGRect expected;  // after the 100x100 parent grows to 200x150
  };
  // The parent grows by 100 across and 50 down. Flexible sizes take all of it, 50 + 100 and 50 +
  // 50; flexible left and top margins push the child to 10 + 100 and 10 + 50. In the last case the
  // left margin gains 20 and becomes 30, while y stays because no vertical part is flexible.
  const Case cases[] = {
      {UIViewAutoresizingNone, CGRectMake(10, 10, 50, 50)},
      {UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight,
       CGRectMake(10, 10, 150, 100)},
      {UIViewAutoresizingFlexibleLeftMargin | UIViewAutoresizingFlexibleTopMargin,
       CGRectMake(110, 60, 50, 50)},
      // Margins 10 and 40 share 100 as 20 and 80.
      {UIViewAutoresizingFlexibleLeftMargin | UIViewAutoresizingFlexibleRightMargin,
       CGRectMake(30, 10, 50, 50)},
  };
  for (const Case& c : cases) {
    Ref<UIView> parent = makeView(CGRectMake(0, 0, 100, 100));
    Ref<UIView> child = makeView(CGRectMake(10, 10, 50, 50));
    // The mask has to be in place before the parent's frame changes, for that change is what moves
    // the child.
    child->setAutoresizingMask(c.mask);
    parent->addSubview(child);
    parent->setFrame(CGRectMake(0, 0, 200, 150));
    EXPECT_EQ(child->frame(), c.expected) << c.mask;
  }
  Ref<UIView> parent = makeView(CGRectMake(0, 0, 100, 100));
  Ref<UIView> child = makeView(CGRectMake(10, 10, 50, 50));
  child->setAutoresizingMask(UIViewAutoresizingFlexibleWidth);
  // With this switched off the parent leaves its children alone, whatever their masks say.
  parent->setAutoresizesSubviews(false);
  parent->addSubview(child);
  parent->setFrame(CGRectMake(0, 0, 200, 200));
  EXPECT_EQ(child->frame(), CGRectMake(10, 10, 50, 50));
}

// Counts its layout passes and wants 42x24 whatever size it is offered, which gives sizeToFit a
// known answer.
class CountingLayoutView : public UIView {
  OBJC_CLASS(CountingLayoutView, UIView);
  void layoutSubviews() override { ++layouts; }
  CGSize sizeThatFits(CGSize) const override { return {42, 24}; }
  int layouts = 0;
};
OBJC_IMPLEMENT(CountingLayoutView) {}

TEST_F(UIViewTest, LayoutRunsOncePerPassInWindowsOrOnRequest) {
  auto window = objc_new<UIWindow>();
  window->setFrame(CGRectMake(0, 0, 320, 480));
  auto view = objc_new<CountingLayoutView>();
  window->addSubview(view);
  view->setNeedsLayout();
  view->setFrame(CGRectMake(0, 0, 10, 10));  // marks it again
  // Marking a view does not lay it out on the spot; the pass waits for the loop, and both marks
  // end up in one pass.
  EXPECT_EQ(view->layouts, 0);
  loop().runUntilIdle();
  EXPECT_EQ(view->layouts, 1);
  view->setCenter({50, 50});  // a move alone needs no layout
  loop().runUntilIdle();
  EXPECT_EQ(view->layouts, 1);

  auto loose = objc_new<CountingLayoutView>();  // outside any window: only on request
  loose->setNeedsLayout();
  loop().runUntilIdle();
  EXPECT_EQ(loose->layouts, 0);
  loose->layoutIfNeeded();
  // The first call cleared the mark, so this one has nothing to do.
  loose->layoutIfNeeded();
  EXPECT_EQ(loose->layouts, 1);

  loose->setFrame(CGRectMake(7, 8, 1, 1));
  loose->sizeToFit();
  // sizeToFit replaces the size and keeps the origin.
  EXPECT_EQ(loose->frame(), CGRectMake(7, 8, 42, 24));
}

TEST_F(UIViewTest, LayerKeepsItsDrawnPropertiesWithinRange) {
  auto view = objc_new<UIView>();
  Ref<CALayer> layer = view->layer();
  // Values outside the range go to its nearest end, -3 to 0 and 7 to 1, and NaN becomes 0, so no
  // such number gets as far as drawing.
  layer->setCornerRadius(-3);
  layer->setBorderWidth(NAN);
  layer->setShadowOpacity(7);
  view->setAlpha(NAN);
  EXPECT_EQ(layer->cornerRadius(), 0);
  EXPECT_EQ(layer->borderWidth(), 0);
  EXPECT_EQ(layer->shadowOpacity(), 1);
  EXPECT_EQ(view->alpha(), 0);
  EXPECT_TRUE(layer->borderColor()->isEqual(UIColor::blackColor()));  // the device's default
  view->setClipsToBounds(true);
  // Clipping is one setting seen from two sides: the view's switch sets the layer's mask flag.
  EXPECT_TRUE(layer->masksToBounds());
  // A refused value is reported by the return value, both for a value of the wrong type and for an
  // unknown key.
  EXPECT_FALSE(layer->setValueForKey("opacity", CGPointMake(1, 1)));  // wrong kind
  EXPECT_FALSE(layer->setValueForKey("nonsense", 1.0));
}

TEST_F(UIViewTest, BlockAnimationShowsPresentationValuesOnTheClock) {
  auto view = objc_new<UIView>();
  view->setFrame(CGRectMake(0, 0, 100, 100));
  // The completions below capture this by reference and run later from the loop, so it has to
  // outlive them.
  std::vector<bool> finished;
  UIView::animateWithDuration_delay_options_animations_completion(
      1, 0.5, UIViewAnimationOptionCurveLinear,
      [&] {
        view->setAlpha(0);
        view->setCenter({150, 50});
      },
      [&](bool done) { finished.push_back(done); });
  EXPECT_EQ(view->alpha(), 0);                                  // the model at once
  EXPECT_EQ(view->layer()->presentationLayer()->opacity(), 1);  // still in its delay
  // One second in, 0.5 has gone to the delay and 0.5 is half of the animation. On a linear curve
  // opacity is 0.5 and x is halfway from 50 to 150.
  loop().runFor(1.0);                                           // half way
  Ref<CALayer> shown = view->layer()->presentationLayer();
  EXPECT_NEAR(shown->opacity(), 0.5, 1e-9);
  EXPECT_NEAR(shown->position().x, 100, 1e-9);
  EXPECT_TRUE(finished.empty());
  loop().runFor(0.5);
  EXPECT_EQ(finished, std::vector<bool>{true});
  // A finished animation is taken off the layer, and the presentation then agrees with the model.
  EXPECT_TRUE(view->layer()->animationKeys().empty());
  EXPECT_EQ(view->layer()->presentationLayer()->position(), CGPointMake(150, 50));

  // Removing the animations ends the block unfinished; a spring overshoots, then settles.
  UIView::animateWithDuration_animations_completion(
      1, [&] { view->setAlpha(1); }, [&](bool done) { finished.push_back(done); });
  view->layer()->removeAllAnimations();
  // The completion is awaited by running the loop, although the removal has already happened.
  loop().runUntilIdle();
  EXPECT_EQ(finished, (std::vector<bool>{true, false}));

  UIView::
      animateWithDuration_delay_usingSpringWithDamping_initialSpringVelocity_options_animations_completion(
          1, 0, 0.2, 0, 0,
          [&] {
            view->setCenter({250, 50});
          },
          nullptr);
  double furthest = 0;
  // Twenty steps of 0.05 sample the whole second. The peak may fall at any of them, so the largest
  // value is kept.
  for (int i = 0; i < 20; ++i) {
    loop().runFor(0.05);
    furthest = std::max(furthest, view->layer()->presentationLayer()->position().x);
  }
  EXPECT_GT(furthest, 250);
  // The extra time carries the clock safely past the end, even if the twenty steps add up to
  // slightly less than 1.
  loop().runFor(0.1);
  EXPECT_EQ(view->layer()->presentationLayer()->position().x, 250);
}

TEST_F(UIViewTest, LayerAnimationReplacesByKeyAndTellsItsDelegateOnce) {
  auto layer = objc_new<CALayer>();
  std::vector<bool> stops;
  auto first = CABasicAnimation::animationWithKeyPath("cornerRadius");
  first->setFromValue(0.0);
  first->setToValue(10.0);
  first->setDuration(1);
  first->setCompletion([&](bool done) { stops.push_back(done); });
  layer->addAnimation_forKey(first, "round");
  first->setToValue(99.0);  // the layer runs a copy
  loop().runFor(0.5);
  // Halfway from 0 to 10. Had the later change to 99 reached the running animation, this would be
  // far larger.
  EXPECT_NEAR(layer->presentationLayer()->cornerRadius(), 5, 1e-9);
  EXPECT_EQ(layer->cornerRadius(), 0);  // the model is untouched

  auto second = CABasicAnimation::animationWithKeyPath("cornerRadius");
  second->setToValue(4.0);
  second->setDuration(1);
  second->setCompletion([&](bool done) { stops.push_back(done); });
  // Adding under a key in use ends the older animation, which reports false before the new one
  // later reports true.
  layer->addAnimation_forKey(second, "round");
  loop().runFor(1);
  EXPECT_EQ(stops, (std::vector<bool>{false, true}));

  auto unknown = CABasicAnimation::animationWithKeyPath("wobble");
  layer->addAnimation_forKey(unknown, "w");
  // An animation for a property the layer does not know is not kept at all.
  EXPECT_TRUE(layer->animationKeys().empty());
}

}  // namespace
