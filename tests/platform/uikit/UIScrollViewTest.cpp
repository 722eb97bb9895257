/*
 * Drives a scroll view by calling its drag and zoom methods directly, or with simulated touches
 * for the pinch, and passes time by running the fixture's loop. The view is 320 by 480 over
 * content of 320 by 2000, so the vertical offset ranges from 0 to 1520 unless a test resizes the
 * content. A delegate records the calls it hears, and the tests compare that log with the offset
 * and state of the view. Coasting, springing back and animations take loop time, so a test runs
 * the loop before it reads where they end.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/uikit/UIScrollView.h"
#include "platform/uikit/UITouchSimulator.h"
#include "platform/uikit/UIWindow.h"
#include "tests/platform/uikit/UIKitFixture.h"

// A scroll view delegate that logs what it hears and offers a view to zoom.
class ScrollTestDelegate : public NSObject {
  OBJC_CLASS(ScrollTestDelegate, NSObject);

  // Counted apart from the log: an entry for each move would make the exact log comparisons depend
  // on how many frames ran.
  void scrollViewDidScroll(Ref<UIScrollView>) { ++scrolls; }
  void scrollViewWillBeginDragging(Ref<UIScrollView>) { log.push_back("willBeginDragging"); }
  // The flag is folded into the text, so one comparison of the log checks both the order of the
  // calls and whether coasting was announced.
  void scrollViewDidEndDragging_willDecelerate(Ref<UIScrollView>, bool decelerate) {
    log.push_back(decelerate ? "didEndDragging decelerate" : "didEndDragging");
  }
  void scrollViewWillBeginDecelerating(Ref<UIScrollView>) {
    log.push_back("willBeginDecelerating");
  }
  void scrollViewDidEndDecelerating(Ref<UIScrollView>) { log.push_back("didEndDecelerating"); }
  void scrollViewDidEndScrollingAnimation(Ref<UIScrollView>) { log.push_back("didEndAnimation"); }
  void scrollViewDidZoom(Ref<UIScrollView>) { log.push_back("didZoom"); }
  void scrollViewWillBeginZooming_withView(Ref<UIScrollView>, Ref<UIView>) {
    log.push_back("willBeginZooming");
  }
  void scrollViewDidEndZooming_withView_atScale(Ref<UIScrollView>, Ref<UIView>, double) {
    log.push_back("didEndZooming");
  }
  Ref<UIView> viewForZoomingInScrollView(Ref<UIScrollView>) { return zoomed; }

  std::vector<std::string> log;
  int scrolls = 0;
  Ref<UIView> zoomed;
};

OBJC_IMPLEMENT(ScrollTestDelegate) {
  using D = ScrollTestDelegate;
  // Methods are bound to selector strings with one colon per argument. A method left out of this
  // chain would not answer to its selector, whatever the C++ class declares.
  builder.method<&D::scrollViewDidScroll>("scrollViewDidScroll:")
      .method<&D::scrollViewWillBeginDragging>("scrollViewWillBeginDragging:")
      .method<&D::scrollViewDidEndDragging_willDecelerate>(
          "scrollViewDidEndDragging:willDecelerate:")
      .method<&D::scrollViewWillBeginDecelerating>("scrollViewWillBeginDecelerating:")
      .method<&D::scrollViewDidEndDecelerating>("scrollViewDidEndDecelerating:")
      .method<&D::scrollViewDidEndScrollingAnimation>("scrollViewDidEndScrollingAnimation:")
      .method<&D::scrollViewDidZoom>("scrollViewDidZoom:")
      .method<&D::scrollViewWillBeginZooming_withView>("scrollViewWillBeginZooming:withView:")
      .method<&D::scrollViewDidEndZooming_withView_atScale>(
          "scrollViewDidEndZooming:withView:atScale:")
      .method<&D::viewForZoomingInScrollView>("viewForZoomingInScrollView:");
}

namespace {

class UIScrollViewTest : public UIKitFixture {
 protected:
  void SetUp() override {
    UIKitFixture::SetUp();
    scroll = objc_new<UIScrollView>();
    scroll->initWithFrame(CGRectMake(0, 0, 320, 480));
    scroll->setContentSize({320, 2000});
    watcher = objc_new<ScrollTestDelegate>();
    scroll->setDelegate(watcher);
  }

  // A vertical drag of `distance` points (positive moves the finger down), lifted at `speed`.
  void fling(double distance, double speed) {
    // Translations are totals since beginDragging, not steps: a distance of -100 is sent as -50
    // and then -100, and leaves the offset 100 points further down, not 150.
    scroll->beginDragging();
    scroll->dragWithTranslation({0, distance / 2});
    scroll->dragWithTranslation({0, distance});
    scroll->endDraggingWithVelocity({0, speed});
  }

  Ref<UIScrollView> scroll;
  Ref<ScrollTestDelegate> watcher;
};

TEST_F(UIScrollViewTest, DragFollowsTheFingerInsideAndResistsPastTheEdge) {
  scroll->beginDragging();
  scroll->dragWithTranslation({30, -100});  // no horizontal content: x stays
  EXPECT_EQ(scroll->contentOffset(), CGPointMake(0, 100));
  // The translation counts from the start of the drag, where the offset was 0, so this asks for
  // -100 rather than a return from 100 to 0. Resistance then lets only part of it through.
  scroll->dragWithTranslation({0, 100});  // 100 points past the top
  const double pulled = -scroll->contentOffset().y;
  EXPECT_GT(pulled, 0);
  EXPECT_LT(pulled, 100);
  EXPECT_TRUE(scroll->isDragging());

  // Lifted with no speed, the view still decelerates, because an offset outside the range has to
  // travel back to 0.
  scroll->endDraggingWithVelocity({0, 0});
  EXPECT_TRUE(scroll->isDecelerating());
  loop().runFor(3);
  EXPECT_EQ(scroll->contentOffset(), CGPointZero);
  EXPECT_FALSE(scroll->isDecelerating());
  EXPECT_EQ(watcher->log,
            (std::vector<std::string>{"willBeginDragging", "didEndDragging decelerate",
                                      "willBeginDecelerating", "didEndDecelerating"}));
}

TEST_F(UIScrollViewTest, WithoutBouncingTheDragStopsAtTheEdge) {
  scroll->setBounces(false);
  scroll->beginDragging();
  scroll->dragWithTranslation({0, 100});
  EXPECT_EQ(scroll->contentOffset(), CGPointZero);
  // The offset is already on the edge, so there is nothing to spring back from and the log entry
  // carries no "decelerate".
  scroll->endDraggingWithVelocity({0, 0});
  EXPECT_FALSE(scroll->isDecelerating());
  EXPECT_EQ(watcher->log.back(), "didEndDragging");
}

TEST_F(UIScrollViewTest, AFlingCoastsTheClosedFormDistanceOnTheClock) {
  fling(-100, -1000);  // finger up: content moves down by 100, then coasts
  loop().runFor(0.5);
  const double midway = scroll->contentOffset().y;
  EXPECT_GT(midway, 100);
  EXPECT_TRUE(scroll->isDecelerating());
  loop().runFor(10);
  // Coasting distance v / (1000 ln(1 / rate)), less what is left below the stop speed.
  const double coast = 1000 / (1000 * -std::log(UIScrollViewDecelerationRateNormal));
  // With a rate of 0.998, for example, the coast is 1 / 0.002002, about 499.5 points, ending near
  // 599.5. That is well short of 1520, so no edge cuts the fling off.
  EXPECT_NEAR(scroll->contentOffset().y, 100 + coast, 1.5);
  EXPECT_GT(scroll->contentOffset().y, midway);
  EXPECT_FALSE(scroll->isDecelerating());
  EXPECT_EQ(watcher->log.back(), "didEndDecelerating");
}

TEST_F(UIScrollViewTest, AFlingIntoTheEndBouncesAndSettlesThere) {
  scroll->setContentOffset({0, 1400});
  fling(-50, -3000);
  double furthest = 0;
  // Sampled frame by frame, since the overshoot is gone once the view has settled. The cap of 300
  // frames is five seconds; a deceleration that never ended would fail the check below instead of
  // hanging the test.
  for (int frame = 0; frame < 300 && scroll->isDecelerating(); ++frame) {
    loop().runFor(1.0 / 60);
    furthest = std::max(furthest, scroll->contentOffset().y);
  }
  EXPECT_GT(furthest, 1520);  // overshot the last offset (2000 - 480)
  EXPECT_EQ(scroll->contentOffset().y, 1520);
  EXPECT_FALSE(scroll->isDecelerating());

  // With bouncing off it stops dead at the edge.
  scroll->setBounces(false);
  scroll->setContentOffset({0, 1400});
  fling(-50, -3000);
  loop().runFor(5);
  EXPECT_EQ(scroll->contentOffset().y, 1520);
}

TEST_F(UIScrollViewTest, PagingRestsOnAPageBoundary) {
  scroll->setPagingEnabled(true);
  // A page is the view's height, 480 points, so half a page is 240. In the last case the drag
  // reaches 1440 and the next full page would start at 1920, so the view rests at 1520 although
  // that is no multiple of 480.
  struct Case {
    double start, drag, speed, page;
  } cases[] = {
      {0, -200, 0, 0},            // less than half a page, lifted still: back
      {0, -260, 0, 480},          // more than half: on
      {0, -40, -800, 480},        // a short flick turns the page
      {480, 40, 800, 0},          // and back
      {1040, -400, -2000, 1520},  // never past the last offset
  };
  for (const Case& c : cases) {
    // The cases share one view, so the second of loop time below must bring it to rest before the
    // next start is set.
    scroll->setContentOffset({0, c.start});
    fling(c.drag, c.speed);
    loop().runFor(1);
    EXPECT_EQ(scroll->contentOffset().y, c.page) << "from " << c.start << " by " << c.drag;
  }
}

TEST_F(UIScrollViewTest, AnimatedOffsetArrivesAfterTheAnimation) {
  scroll->setContentOffset_animated({0, 300}, true);
  loop().runFor(0.1);
  EXPECT_GT(scroll->contentOffset().y, 0);
  EXPECT_LT(scroll->contentOffset().y, 300);
  loop().runFor(0.3);
  EXPECT_EQ(scroll->contentOffset(), CGPointMake(0, 300));
  EXPECT_EQ(watcher->log, std::vector<std::string>{"didEndAnimation"});

  // Refused values leave it where it is.
  scroll->setContentOffset({NAN, 5});
  scroll->setContentOffset_animated({INFINITY, 0}, true);
  EXPECT_EQ(scroll->contentOffset(), CGPointMake(0, 300));
}

TEST_F(UIScrollViewTest, ZoomScalesTheDelegatesViewAboutTheAnchor) {
  watcher->zoomed = objc_new<UIView>()->initWithFrame(CGRectMake(0, 0, 320, 480));
  scroll->addSubview(watcher->zoomed);
  scroll->setContentSize({320, 480});
  scroll->setMinimumZoomScale(1);
  scroll->setMaximumZoomScale(3);

  scroll->beginZooming();
  // The content point under the anchor keeps its place on screen: (0 + 160) * 2 - 160 = 160 across
  // and (0 + 240) * 2 - 240 = 240 down.
  scroll->zoomWithScale(2, {160, 240});  // about the centre
  EXPECT_TRUE(scroll->isZooming());
  EXPECT_EQ(scroll->zoomScale(), 2);
  EXPECT_EQ(scroll->contentSize(), CGSizeMake(640, 960));
  EXPECT_EQ(scroll->contentOffset(), CGPointMake(160, 240));  // the centre stays the centre
  scroll->zoomWithScale(10, {160, 240});
  EXPECT_EQ(scroll->zoomScale(), 3);  // clamped to the maximum
  scroll->endZooming();

  // Clamped up to the minimum of 1. The content is then as large as the view, which leaves zero as
  // the only offset in range.
  scroll->setZoomScale(0.1);
  EXPECT_EQ(scroll->zoomScale(), 1);
  EXPECT_EQ(scroll->contentSize(), CGSizeMake(320, 480));
  EXPECT_EQ(scroll->contentOffset(), CGPointZero);

  // No view to zoom: nothing changes.
  watcher->zoomed = nullptr;
  // 2 lies within the limits of 1 and 3, so only the lack of a view can hold the scale at 1.
  scroll->setZoomScale(2);
  EXPECT_EQ(scroll->zoomScale(), 1);
}

TEST_F(UIScrollViewTest, ZoomGoesThroughTheViewsTransformAndAPinchDrivesIt) {
  auto window = objc_new<UIWindow>();
  window->setFrame(CGRectMake(0, 0, 320, 480));
  window->setHidden(false);
  window->addSubview(scroll);
  auto clock = objc_new<UIView>()->initWithFrame(CGRectMake(0, 0, 320, 480));
  auto hand = objc_new<UIView>()->initWithFrame(CGRectMake(150, 100, 20, 140));
  clock->addSubview(hand);
  watcher->zoomed = clock;
  scroll->addSubview(clock);
  scroll->setContentSize({320, 480});
  scroll->setMaximumZoomScale(4);

  scroll->setZoomScale(2);
  // The bounds (and so what is drawn inside) keep their size; the frame and content scale.
  EXPECT_EQ(clock->bounds(), CGRectMake(0, 0, 320, 480));
  EXPECT_EQ(clock->transform(), CGAffineTransformMakeScale(2, 2));
  // A transform acts about the view's centre, which alone would put the origin at (-160, -240). An
  // origin of zero shows that the centre was moved along with the scale.
  EXPECT_EQ(clock->frame(), CGRectMake(0, 0, 640, 960));
  EXPECT_EQ(hand->frame(), CGRectMake(150, 100, 20, 140));
  EXPECT_EQ(scroll->contentSize(), CGSizeMake(640, 960));
  EXPECT_EQ(hand->convertRect_toView(hand->bounds(), scroll), CGRectMake(300, 200, 40, 280));

  // Two fingers spreading to twice their distance over a quarter second of the clock.
  scroll->setZoomScale(1);
  // Cleared after the reset to 1, so the first entry checked below belongs to the pinch and not to
  // the scales set in code.
  watcher->log.clear();
  ASSERT_TRUE(UITouchSimulator::pinch({160, 240}, 2, 0.25));
  EXPECT_NEAR(scroll->zoomScale(), 2, 1e-9);
  EXPECT_NEAR(clock->frame().size.width, 640, 1e-6);
  EXPECT_NEAR(scroll->contentSize().height, 960, 1e-6);
  EXPECT_FALSE(scroll->isZooming());
  EXPECT_EQ(watcher->log.front(), "willBeginZooming");
  EXPECT_EQ(watcher->log.back(), "didEndZooming");
}

}  // namespace
