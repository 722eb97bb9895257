/*
 * Checks dispatch queues, groups and delayed blocks together with the run loop that drives the
 * main queue. Main-queue blocks run only while the test drives the loop, whereas other queues run
 * their blocks on worker threads. Running until idle covers both kinds of work but leaves the
 * virtual clock alone; only running for a given time makes delayed blocks due. Results written by
 * workers are therefore atomic or kept under a lock.
 */
#include <algorithm>
#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/NSThread.h"
#include "tests/platform/foundation/RunLoopFixture.h"

namespace {

using DispatchTest = RunLoopFixture;

// Appends under a lock, for blocks that run on workers.
class Log {
 public:
  void add(int value) {
    std::lock_guard lock(mutex_);
    values_.push_back(value);
  }
  // Returns a copy made under the lock, so the caller can compare it while workers go on adding.
  std::vector<int> values() {
    std::lock_guard lock(mutex_);
    return values_;
  }

 private:
  std::mutex mutex_;
  std::vector<int> values_;
};

TEST_F(DispatchTest, MainQueueRunsInOrderOnTheMainThread) {
  std::vector<int> order;
  for (int i = 0; i < 5; ++i) {
    dispatch_async(dispatch_get_main_queue(), [&order, i] {
      EXPECT_TRUE(NSThread::isMainThread());
      order.push_back(i);
    });
  }
  // Even on the main thread an asynchronous block is only queued, so nothing has run before the
  // loop turns.
  EXPECT_TRUE(order.empty());
  EXPECT_TRUE(loop().runUntilIdle());
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4}));
}

TEST_F(DispatchTest, RunOnceRunsOnlyBlocksQueuedAtTheTurnStart) {
  std::vector<int> order;
  dispatch_async(dispatch_get_main_queue(), [&] {
    order.push_back(1);
    // Queued while the turn is already under way, so it has to wait for the next one. Otherwise a
    // block that keeps queueing itself would never let a turn end.
    dispatch_async(dispatch_get_main_queue(), [&] { order.push_back(2); });
  });
  EXPECT_TRUE(loop().runOnce());
  EXPECT_EQ(order, std::vector<int>{1});
  EXPECT_FALSE(loop().isIdle());
  EXPECT_TRUE(loop().runOnce());
  EXPECT_EQ(order, (std::vector<int>{1, 2}));
  // A turn that finds nothing to run answers false.
  EXPECT_FALSE(loop().runOnce());
}

TEST_F(DispatchTest, SerialQueueRunsOneBlockAtATimeInOrder) {
  auto queue = dispatch_queue_create("serial", DISPATCH_QUEUE_SERIAL);
  Log log;
  std::atomic<int> running{0};
  std::atomic<bool> overlapped{false};
  for (int i = 0; i < 200; ++i) {
    dispatch_async(queue, [&, i] {
      // fetch_add answers the count before the addition, so anything but 0 means another block of
      // this queue is still inside.
      if (running.fetch_add(1) != 0) overlapped = true;
      EXPECT_FALSE(NSThread::isMainThread());
      log.add(i);
      running.fetch_sub(1);
    });
  }
  // The blocks run on workers, so this call also has to wait for queues other than the main one;
  // the log is complete only after that.
  EXPECT_TRUE(loop().runUntilIdle());
  std::vector<int> expected(200);
  for (int i = 0; i < 200; ++i) expected[i] = i;
  EXPECT_EQ(log.values(), expected);
  EXPECT_FALSE(overlapped);
}

TEST_F(DispatchTest, SyncCallsOnASerialQueueTakeTheirTurnAndNestInline) {
  auto queue = dispatch_queue_create("serial");
  Log log;
  dispatch_async(queue, [&] { log.add(1); });
  // Has to wait for the block queued before it, so 1 is logged ahead of 2.
  dispatch_sync(queue, [&] {
    log.add(2);
    dispatch_sync(queue, [&] { log.add(3); });  // its own queue: inline, no deadlock
  });
  dispatch_async(queue, [&] { log.add(4); });
  // Also serves as the final wait: once 5 is logged, the asynchronous 4 before it is done, and the
  // log can be read without running the loop.
  dispatch_sync(queue, [&] { log.add(5); });
  EXPECT_EQ(log.values(), (std::vector<int>{1, 2, 3, 4, 5}));
}

TEST_F(DispatchTest, SerialQueuesNestedBothWaysDoNotDeadlock) {
  auto outer = dispatch_queue_create("outer");
  auto inner = dispatch_queue_create("inner");
  std::atomic<bool> reached{false};
  // The innermost call targets a queue that is two levels up, not the current one. Comparing with
  // the current queue alone would miss that and wait for a block that cannot finish.
  dispatch_sync(
      outer, [&] { dispatch_sync(inner, [&] { dispatch_sync(outer, [&] { reached = true; }); }); });
  EXPECT_TRUE(reached);
}

TEST_F(DispatchTest, GlobalQueueRunsBlocksConcurrently) {
  // Two blocks that each wait for the other can only finish side by side.
  std::atomic<int> arrived{0};
  auto group = dispatch_group_create();
  for (int i = 0; i < 2; ++i) {
    dispatch_group_async(group, dispatch_get_global_queue(DISPATCH_QUEUE_PRIORITY_DEFAULT, 0), [&] {
      arrived.fetch_add(1);
      while (arrived.load() < 2) std::this_thread::yield();
    });
  }
  // Zero means that both blocks have left the group. With only one worker available, this wait
  // would hang instead of failing.
  EXPECT_EQ(dispatch_group_wait(group, DISPATCH_TIME_FOREVER), 0);
}

TEST_F(DispatchTest, SyncToMainFromMainRunsInline) {
  bool ran = false;
  // Waiting for the loop here would never end, because the thread that runs the loop is the one
  // that would be waiting.
  dispatch_sync(dispatch_get_main_queue(), [&] { ran = true; });
  EXPECT_TRUE(ran);
}

TEST_F(DispatchTest, SyncToMainFromAWorkerWaitsForTheMainLoop) {
  std::atomic<int> step{0};
  dispatch_async(dispatch_get_global_queue(0, 0), [&] {
    dispatch_sync(dispatch_get_main_queue(), [&] {
      EXPECT_TRUE(NSThread::isMainThread());
      step = 1;
    });
    // The right order gives 1 and then 1 * 10 + 2 = 12. If the worker did not wait, it could
    // compute 2 from the initial 0 instead.
    step = step * 10 + 2;  // only after the main block ran
  });
  EXPECT_TRUE(loop().runUntilIdle());
  EXPECT_EQ(step, 12);
}

TEST_F(DispatchTest, RunUntilIdleWaitsForBackgroundWorkThatPostsBack) {
  std::vector<int> received;
  auto queue = dispatch_queue_create("work");
  // Each value takes three hops: the serial queue, a global queue, then the main queue. The main
  // queue can be empty while a value is still on its way, so being idle has to take the workers
  // into account.
  for (int i = 0; i < 3; ++i) {
    dispatch_async(queue, [&received, i] {
      dispatch_async(dispatch_get_global_queue(0, 0), [&received, i] {
        dispatch_async(dispatch_get_main_queue(), [&received, i] { received.push_back(i); });
      });
    });
  }
  EXPECT_TRUE(loop().runUntilIdle());
  std::sort(received.begin(), received.end());  // the global queue may reorder them
  EXPECT_EQ(received, (std::vector<int>{0, 1, 2}));
  EXPECT_TRUE(loop().isIdle());
}

TEST_F(DispatchTest, RunUntilIdleGivesUpAtItsRealDeadline) {
  // The block shares ownership of the flag, because the worker may still be reading it after the
  // test body has returned.
  auto release = std::make_shared<std::atomic<bool>>(false);
  dispatch_async(dispatch_get_global_queue(0, 0), [release] {
    while (!*release) std::this_thread::yield();
  });
  // The block cannot finish before the flag is set, so the loop gives up after 0.01 real seconds
  // and answers false.
  EXPECT_FALSE(loop().runUntilIdle(0.01));
  *release = true;
}

TEST_F(DispatchTest, DispatchAfterWaitsForTheVirtualClock) {
  std::vector<int> order;
  // Queued in the opposite order of their delays, so the result shows that blocks run by due time
  // and not by time of queueing.
  dispatch_after(2.0, dispatch_get_main_queue(), [&] { order.push_back(2); });
  dispatch_after(1.0, dispatch_get_main_queue(), [&] { order.push_back(1); });
  // Counts as idle although two delayed blocks are pending, since this call does not move the
  // virtual clock.
  EXPECT_TRUE(loop().runUntilIdle());
  EXPECT_TRUE(order.empty());
  // A block due exactly at the end of the period is included: the first call reaches 1.0 and the
  // second one 2.0.
  loop().runFor(1.0);
  EXPECT_EQ(order, std::vector<int>{1});
  loop().runFor(1.0);
  EXPECT_EQ(order, (std::vector<int>{1, 2}));
}

TEST_F(DispatchTest, DispatchAfterToAWorkerQueueIsAwaitedByTheVirtualRun) {
  std::atomic<bool> ran{false};
  dispatch_after(0.5, dispatch_get_global_queue(0, 0), [&] { ran = true; });
  loop().runFor(0.5);
  // Checked with no further wait, so runFor() must not return before the worker has finished the
  // block that came due.
  EXPECT_TRUE(ran);
}

TEST_F(DispatchTest, GroupNotifiesOnceAllWorkHasLeft) {
  auto group = dispatch_group_create();
  std::atomic<int> done{0};
  for (int i = 0; i < 8; ++i) {
    dispatch_group_async(group, dispatch_get_global_queue(0, 0), [&] { done.fetch_add(1); });
  }
  // Starts at -1 to tell a notification that never ran from one that ran too early and saw a lower
  // count.
  int notified = -1;
  dispatch_group_notify(group, dispatch_get_main_queue(), [&] { notified = done.load(); });
  EXPECT_TRUE(loop().runUntilIdle());
  EXPECT_EQ(notified, 8);
}

TEST_F(DispatchTest, GroupWaitTimesOutOnTheClock) {
  auto group = dispatch_group_create();
  dispatch_group_enter(group);
  // One member has entered and not left, so a wait without any patience times out, which is
  // reported as a value other than 0.
  EXPECT_NE(dispatch_group_wait(group, DISPATCH_TIME_NOW), 0);
  dispatch_group_leave(group);
  dispatch_group_leave(group);  // unmatched: ignored
  // The extra leave must not push the count below zero, or the group would no longer look empty
  // here.
  EXPECT_EQ(dispatch_group_wait(group, DISPATCH_TIME_NOW), 0);
  bool notified = false;
  // The group is already empty, so the block goes straight to the main queue and a single turn of
  // the loop is enough to run it.
  dispatch_group_notify(group, dispatch_get_main_queue(), [&] { notified = true; });
  loop().runOnce();
  EXPECT_TRUE(notified);
}

}  // namespace
