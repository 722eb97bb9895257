/*
 * Drives H5UIDirectionGestureRecognizer with simulated touches and compares the action calls it
 * makes. SetUp attaches the recognizer to a key window with a DirectionTarget as its target,
 * drag() plays a list of points as one touch, and each "moved:" call stores the recognizer's
 * values at that moment, so the tests can compare whole sequences.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/objc/ClassBuilder.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UITouchSimulator.h"
#include "platform/uikit/UIWindow.h"
#include "plugins/media/video/H5UIDirectionGestureRecognizer.h"
#include "tests/platform/foundation/RunLoopFixture.h"

namespace {

// One action call as the target saw it. In the cases below direction 0 is undecided, 1 right, 2
// left, 3 up and 4 down.
struct Report {
  long state;
  unsigned long direction;
  CGPoint delta;
  bool operator==(const Report&) const = default;
};

class DirectionTarget : public NSObject {
  OBJC_CLASS(DirectionTarget, NSObject);
  void moved(Ref<UIGestureRecognizer> recognizer) {
    // The cast is unchecked; it holds because target_ is given only to an
    // H5UIDirectionGestureRecognizer.
    auto pan = std::static_pointer_cast<H5UIDirectionGestureRecognizer>(recognizer);
    reports.push_back({pan->state(), pan->direction(), pan->delta()});
    begins.push_back(pan->beginPressPoint());
  }
  std::vector<Report> reports;
  // Grows across the cases, unlike reports, which is cleared before each one.
  std::vector<CGPoint> begins;
};

class H5UIDirectionGestureRecognizerTest : public RunLoopFixture {
 protected:
  void SetUp() override {
    RunLoopFixture::SetUp();
    UIApplication::resetForTesting();
    window_ = objc_new<UIWindow>();
    window_->initWithFrame({{0, 0}, {320, 480}});
    window_->makeKeyAndVisible();
    recognizer_ = objc_new<H5UIDirectionGestureRecognizer>();
    recognizer_->initWithTarget_action(target_, sel_registerName("moved:"));
    window_->addGestureRecognizer(recognizer_);
  }
  void TearDown() override {
    RunLoopFixture::TearDown();
    UIApplication::resetForTesting();
  }
  static void drag(const std::vector<CGPoint>& points) {
    std::vector<UITouchSimulator::Step> steps;
    for (std::size_t i = 0; i < points.size(); ++i) steps.push_back({points[i], 0.05 * i});
    ASSERT_TRUE(UITouchSimulator::drag(steps));
  }

  Ref<UIWindow> window_;
  Ref<DirectionTarget> target_ = objc_new<DirectionTarget>();
  Ref<H5UIDirectionGestureRecognizer> recognizer_;
};

}  // namespace

// The name must match the string passed to sel_registerName in the tests, or the recognizer finds
// no method to call.
OBJC_IMPLEMENT(DirectionTarget) {
  builder.method<&DirectionTarget::moved>("moved:");
}

namespace {

constexpr long B = UIGestureRecognizerStateBegan;
constexpr long C = UIGestureRecognizerStateChanged;
constexpr long E = UIGestureRecognizerStateEnded;

// The pan begins past 10 points; its first change decides the direction (a tie is vertical)
// with a zero movement, later changes report the movement since the last report.
TEST_F(H5UIDirectionGestureRecognizerTest, DecidesOnceAndReportsTheMovementSinceTheLast) {
  struct Case {
    const char* name;
    std::vector<CGPoint> points;
    std::vector<Report> reports;
  };
  // In the first case (106, 102) is about 6.3 from the start, too near to begin. (112, 104) is
  // about 12.6 away and begins the pan, (120, 106) settles the direction, and (130, 110) reports
  // {10, 4}, measured from (120, 106).
  const Case cases[] = {
      {"right, then on",
       {{100, 100}, {106, 102}, {112, 104}, {120, 106}, {130, 110}},
       {{B, 0, {0, 0}}, {C, 1, {0, 0}}, {C, 1, {10, 4}}, {E, 1, {0, 0}}}},
      {"left a little, then up",
       {{100, 100}, {97, 100}, {97, 89}, {97, 80}},
       {{B, 0, {0, 0}}, {C, 3, {0, 0}}, {E, 3, {0, 0}}}},
      {"a tie is vertical",
       {{100, 100}, {108, 108}, {116, 116}},
       {{B, 0, {0, 0}}, {C, 4, {0, 0}}, {E, 4, {0, 0}}}},
      {"left",
       {{200, 100}, {188, 100}, {170, 96}},
       {{B, 0, {0, 0}}, {C, 2, {0, 0}}, {E, 2, {0, 0}}}},
      // Ending undecided measures from its own start, not from the last gesture's point.
      {"begun and lifted", {{100, 100}, {112, 100}}, {{B, 0, {0, 0}}, {E, 0, {0, 0}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    target_->reports.clear();
    drag(c.points);
    EXPECT_EQ(target_->reports, c.reports);
    // The direction is cleared once the gesture is over, so the next drag decides afresh.
    EXPECT_EQ(recognizer_->direction(), 0UL);
  }
  // The press point is where the pan began, not where the finger came down at (100, 100).
  EXPECT_EQ(target_->begins.back(), (CGPoint{112, 100}));
}

TEST_F(H5UIDirectionGestureRecognizerTest, ATargetWithoutTheOperationIsNotCalled) {
  auto plain = objc_new<NSObject>();
  auto silent = objc_new<H5UIDirectionGestureRecognizer>();
  silent->initWithTarget_action(plain, sel_registerName("moved:"));
  window_->removeGestureRecognizer(recognizer_);
  window_->addGestureRecognizer(silent);
  drag({{100, 100}, {120, 100}, {140, 100}});
  EXPECT_TRUE(target_->reports.empty());
  // The recognizer goes on tracking the touch; only the call is left out.
  EXPECT_EQ(silent->lastMovePoint(), (CGPoint{140, 100}));
}

}  // namespace
