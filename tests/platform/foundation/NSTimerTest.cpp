/*
 * Drives timers through the run loop, mostly on the fixture's virtual clock, so seconds pass
 * without waiting. runFor moves the clock through the due times and fires on the way; advance
 * moves it without firing, which lets a test make a turn late before runOnce. Blocks capture test
 * locals, so repeating timers are invalidated before the test returns.
 */
#include <gmock/gmock.h>

#include <vector>

#include "platform/foundation/NSTimer.h"
#include "platform/objc/MessageSend.h"
#include "tests/platform/foundation/RunLoopFixture.h"

namespace {

using NSTimerTest = RunLoopFixture;
using testing::DoubleNear;
using testing::Pointwise;

TEST_F(NSTimerTest, OneShotFiresOnceWhenDueAndIsThenInvalid) {
  int fired = 0;
  auto timer = NSTimer::scheduledTimerWithTimeInterval(1.5, false, [&](auto) { ++fired; });
  loop().runFor(1.4);
  EXPECT_EQ(fired, 0);
  EXPECT_TRUE(timer->isValid());
  loop().runFor(0.1);
  EXPECT_EQ(fired, 1);
  EXPECT_FALSE(timer->isValid());
  loop().runFor(10);
  EXPECT_EQ(fired, 1);
}

TEST_F(NSTimerTest, RepeatingKeepsAFixedSchedule) {
  const double start = RunLoopClock::now();
  std::vector<double> at;
  auto timer = NSTimer::scheduledTimerWithTimeInterval(
      0.25, true, [&](auto) { at.push_back(RunLoopClock::now() - start); });
  loop().runFor(1.0);
  EXPECT_THAT(at, Pointwise(DoubleNear(1e-9), {0.25, 0.5, 0.75, 1.0}));
  // A late turn fires once and skips the missed fires instead of shifting the schedule.
  RunLoopClock::advance(0.6);
  // This turn comes at 1.6, past the fires due at 1.25 and 1.5. It fires once, and the next fire
  // stays on the grid at 1.75, not 1.6 + 0.25 = 1.85.
  loop().runOnce();
  loop().runFor(0.15);
  EXPECT_THAT(at, Pointwise(DoubleNear(1e-9), {0.25, 0.5, 0.75, 1.0, 1.6, 1.75}));
  timer->invalidate();
}

TEST_F(NSTimerTest, InvalidatingInsideItsBlockStopsIt) {
  int fired = 0;
  // No handle is kept, so the block stops the timer through its argument.
  NSTimer::scheduledTimerWithTimeInterval(1, true, [&](const Ref<NSTimer>& timer) {
    if (++fired == 3) timer->invalidate();
  });
  loop().runFor(10);
  EXPECT_EQ(fired, 3);
}

TEST_F(NSTimerTest, TimersDueInOneTurnFireInScheduleOrderAndCanCancelEachOther) {
  std::vector<int> order;
  // Captured by reference: still null when the block is made, but set before the turn runs.
  Ref<NSTimer> third;
  NSTimer::scheduledTimerWithTimeInterval(2, false, [&](auto) { order.push_back(2); });
  NSTimer::scheduledTimerWithTimeInterval(1, false, [&](auto) {
    order.push_back(1);
    third->invalidate();
  });
  third = NSTimer::scheduledTimerWithTimeInterval(3, false, [&](auto) { order.push_back(3); });
  RunLoopClock::advance(5);
  // All three are due at 5. They fire by due time, not by order of creation, so 1 runs first and
  // cancels 3 before its turn.
  loop().runOnce();
  EXPECT_EQ(order, (std::vector<int>{1, 2}));
}

TEST_F(NSTimerTest, FireRunsNowWithoutMovingARepeatingSchedule) {
  std::vector<double> at;
  const double start = RunLoopClock::now();
  auto timer = NSTimer::scheduledTimerWithTimeInterval(
      1, true, [&](auto) { at.push_back(RunLoopClock::now() - start); });
  RunLoopClock::advance(0.5);
  timer->fire();
  loop().runFor(0.5);
  // The manual fire at 0.5 doesn't restart the interval, or the second entry would be 1.5.
  EXPECT_THAT(at, Pointwise(DoubleNear(1e-9), {0.5, 1.0}));
  timer->invalidate();
  timer->fire();
  EXPECT_EQ(at.size(), 2u);
}

TEST_F(NSTimerTest, RunUntilStopsAtThePredicateOrTheDeadline) {
  int fired = 0;
  auto timer = NSTimer::scheduledTimerWithTimeInterval(1, true, [&](auto) { ++fired; });
  const double start = RunLoopClock::now();
  EXPECT_TRUE(loop().runUntil([&] { return fired == 3; }, 10));
  EXPECT_NEAR(RunLoopClock::now() - start, 3.0, 1e-9);
  EXPECT_FALSE(loop().runUntil([] { return false; }, 2.5));
  EXPECT_NEAR(RunLoopClock::now() - start, 5.5, 1e-9);
  // The first run ends at 3.0 after three fires. The second uses its full 2.5 seconds, to 5.5,
  // with fires at 4 and 5.
  EXPECT_EQ(fired, 5);
  timer->invalidate();
}

TEST_F(NSTimerTest, StopEndsTheRunAfterTheCurrentTurn) {
  int fired = 0;
  auto timer = NSTimer::scheduledTimerWithTimeInterval(1, true, [&](auto) {
    if (++fired == 2) loop().stop();
  });
  loop().runFor(10);
  EXPECT_EQ(fired, 2);
  timer->invalidate();
}

TEST_F(NSTimerTest, RealClockRunWaitsForTheTimer) {
  // Leaves the fixture's virtual clock, so the run has to wait for real; the 5 seconds below are a
  // limit, not the expected duration.
  RunLoopClock::useReal();
  bool fired = false;
  NSTimer::scheduledTimerWithTimeInterval(0.02, false, [&](auto) { fired = true; });
  EXPECT_TRUE(loop().runUntil([&] { return fired; }, 5));
}

TEST_F(NSTimerTest, ResetDropsTimersAndRestoresTheRealClock) {
  auto timer = NSTimer::scheduledTimerWithTimeInterval(1, true, [](auto) {});
  loop().resetForTesting();
  EXPECT_FALSE(timer->isValid());
  EXPECT_FALSE(RunLoopClock::isVirtual());
}

TEST_F(NSTimerTest, IsReachableThroughTheRuntime) {
  int fired = 0;
  auto timer = NSTimer::scheduledTimerWithTimeInterval(5, true, [&](auto) { ++fired; });
  EXPECT_EQ(NSStringFromClass(timer->getClass()), "NSTimer");
  EXPECT_EQ(objc_msgSend<double>(timer, NSSelectorFromString("timeInterval")), 5);
  objc_msgSend(timer, NSSelectorFromString("fire"));
  objc_msgSend(timer, NSSelectorFromString("invalidate"));
  // The clock isn't moved here, so the one count comes from the fire message rather than the
  // schedule.
  EXPECT_EQ(fired, 1);
  EXPECT_FALSE(timer->isValid());
}

TEST(RunLoopClockTest, VirtualClockMovesOnlyWhenAdvanced) {
  RunLoopClock::useVirtual(1000);
  const double start = RunLoopClock::now();
  EXPECT_EQ(RunLoopClock::wallNow(), 1000);
  RunLoopClock::advance(2.5);
  // A negative step is ignored: the wall time stays 1002.5 instead of dropping to 1001.5.
  RunLoopClock::advance(-1);
  EXPECT_NEAR(RunLoopClock::now() - start, 2.5, 1e-9);
  EXPECT_EQ(RunLoopClock::wallNow(), 1002.5);
  RunLoopClock::useReal();
  EXPECT_GT(RunLoopClock::wallNow(), 1'600'000'000);
}

}  // namespace
