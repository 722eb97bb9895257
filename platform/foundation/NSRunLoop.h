#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/objc/objc.h"

class NSTimer;

// The main run loop: main-queue blocks and timers run here, on the main thread. Every method
// may be called from any thread except the run methods, which belong to the main thread.
class NSRunLoop {
 public:
  static NSRunLoop& main();

  // The main thread is the one bound here: the first to run the loop, unless bound earlier.
  void bindToCurrentThread();
  bool isBoundToCurrentThread() const;

  // One turn: the timers due at its start, then the blocks queued at its start, each under its
  // own autorelease pool. Answers whether anything ran.
  bool runOnce();
  // Real clock: waits for work or the next timer until `seconds` have passed. Virtual clock:
  // settles the work at each instant (waiting for background blocks), then moves the clock to
  // the next due timer, up to the end.
  void runFor(double seconds);
  // Runs until no block is queued, no timer is due and no background block is still running
  // (such a block may post back). Never moves the virtual clock. Answers false when
  // `realDeadlineSeconds` of real time pass first.
  bool runUntilIdle(double realDeadlineSeconds = 5);
  // Runs like runFor until `predicate` holds or `seconds` pass; answers the predicate.
  bool runUntil(const std::function<bool()>& predicate, double seconds);
  // Ends the run call in progress (or the next one) after its current turn.
  void stop();
  bool isIdle() const;
  // Drops queued blocks and timers, unbinds the thread and restores the real clock.
  void resetForTesting();

  // For the dispatch layer and timers.
  void post(std::function<void()> block);
  void addTimer(const Ref<NSTimer>& timer, double fireTime);
  void removeTimer(const NSTimer& timer);
  // Brackets work running off the main thread that may still post here; runUntilIdle waits
  // for the count to fall to zero.
  void backgroundWorkBegan();
  void backgroundWorkEnded();

 private:
  struct ScheduledTimer {
    Ref<NSTimer> timer;
    double fireTime;
    std::uint64_t order;
  };

  NSRunLoop() = default;
  void bindIfUnbound();
  std::vector<Ref<NSTimer>> takeDueTimers(double now);
  void rescheduleLocked(ScheduledTimer& entry, double now);
  bool hasDueTimerLocked(double now) const;
  double nextFireTimeLocked() const;
  bool idleLocked(double now) const;
  bool takeStop();
  bool runReal(const std::function<bool()>& predicate, double end);
  bool runVirtual(const std::function<bool()>& predicate, double end);

  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::function<void()>> blocks_;
  std::vector<ScheduledTimer> timers_;
  std::uint64_t nextOrder_ = 0;
  int background_ = 0;
  std::atomic<bool> stopRequested_{false};
  std::atomic<std::thread::id> owner_{};
};
