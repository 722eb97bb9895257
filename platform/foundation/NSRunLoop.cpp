/*
 * Runs posted blocks and due timers against RunLoopClock, on real or virtual time. runOnce makes a
 * single pass, and the other run methods repeat it: on real time they sleep on changed_ between
 * passes, on virtual time they jump the clock to the next timer. Blocks, timers and the background
 * count are shared under mutex_, while callbacks run with it released, so they may post or run the
 * loop again.
 */
#include "platform/foundation/NSRunLoop.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>

#include "platform/foundation/NSTimer.h"
#include "platform/foundation/RunLoopClock.h"
#include "platform/objc/AutoreleasePool.h"

namespace {

// Static initialisation runs on the process's initial thread: the main thread until bound.
const std::thread::id g_initialThread = std::this_thread::get_id();

// How often a real-clock run re-checks a predicate that nothing signals.
constexpr std::chrono::milliseconds kPredicateSlice{10};

using SteadyTime = std::chrono::steady_clock::time_point;

SteadyTime realDeadlineAfter(double seconds) {
  // Clamped to between zero and one day, so an infinite or huge argument cannot overflow the
  // clock's duration; negative values and NaN mean a deadline of now.
  return std::chrono::steady_clock::now() +
         std::chrono::duration_cast<std::chrono::steady_clock::duration>(
             std::chrono::duration<double>(seconds > 0 ? std::min(seconds, 86'400.0) : 0.0));
}

}  // namespace

NSRunLoop& NSRunLoop::main() {
  static NSRunLoop* loop = new NSRunLoop;  // outlives worker threads at exit
  return *loop;
}

void NSRunLoop::bindToCurrentThread() {
  owner_ = std::this_thread::get_id();
}

bool NSRunLoop::isBoundToCurrentThread() const {
  // Read once, so that the test and the comparison see the same owner even if another thread binds
  // in between.
  const std::thread::id owner = owner_;
  return std::this_thread::get_id() == (owner == std::thread::id() ? g_initialThread : owner);
}

void NSRunLoop::bindIfUnbound() {
  std::thread::id none;
  // Replaces only the default id, so the first thread to run the loop becomes its owner and later
  // runs leave that alone.
  owner_.compare_exchange_strong(none, std::this_thread::get_id());
}

bool NSRunLoop::runOnce() {
  bindIfUnbound();
  std::size_t queued = 0;
  {
    std::lock_guard lock(mutex_);
    // Counted before anything runs, which bounds the pass: a block that posts itself again cannot
    // keep runOnce from returning.
    queued = blocks_.size();
  }
  const std::vector<Ref<NSTimer>> due = takeDueTimers(RunLoopClock::now());
  for (const Ref<NSTimer>& timer : due) {
    AutoreleasePool pool;
    timer->fire();
  }
  // Popped one at a time so that a nested run from inside a block keeps the queue's order.
  std::size_t ran = 0;
  for (; ran < queued; ++ran) {
    AutoreleasePool pool;
    std::function<void()> block;
    {
      std::lock_guard lock(mutex_);
      // A nested run may already have taken blocks that were counted above.
      if (blocks_.empty()) break;
      block = std::move(blocks_.front());
      blocks_.pop_front();
    }
    block();
  }
  return !due.empty() || ran > 0;
}

std::vector<Ref<NSTimer>> NSRunLoop::takeDueTimers(double now) {
  std::lock_guard lock(mutex_);
  // Pointers into timers_ stay valid here because the vector is neither grown nor erased from
  // until the last one has been used.
  std::vector<ScheduledTimer*> due;
  for (ScheduledTimer& entry : timers_) {
    if (entry.fireTime <= now) due.push_back(&entry);
  }
  std::sort(due.begin(), due.end(), [](const ScheduledTimer* a, const ScheduledTimer* b) {
    return a->fireTime != b->fireTime ? a->fireTime < b->fireTime : a->order < b->order;
  });
  std::vector<Ref<NSTimer>> result;
  for (ScheduledTimer* entry : due) {
    result.push_back(entry->timer);
    if (entry->timer->repeats()) rescheduleLocked(*entry, now);
  }
  // Repeating entries now lie in the future: what is still due are the one-shots.
  std::erase_if(timers_, [now](const ScheduledTimer& entry) { return entry.fireTime <= now; });
  return result;
}

void NSRunLoop::rescheduleLocked(ScheduledTimer& entry, double now) {
  const double interval = entry.timer->timeInterval();
  double next = entry.fireTime + interval;
  // Skips missed firings while keeping the timer's rhythm. With fireTime 10, interval 2 and now
  // 15, next is 12, then 12 + ceil(3 / 2) * 2 = 16.
  if (next <= now) next += std::ceil((now - next) / interval) * interval;
  // Needed when now falls exactly on a beat: at now 16 the step above gives 16, which is still
  // due, so it becomes 18. takeDueTimers would otherwise erase the entry as a one-shot.
  if (next <= now) next += interval;
  entry.fireTime = next;
  // A fresh number places the timer behind those already scheduled for the same moment.
  entry.order = nextOrder_++;
}

bool NSRunLoop::hasDueTimerLocked(double now) const {
  return std::any_of(timers_.begin(), timers_.end(),
                     [now](const ScheduledTimer& entry) { return entry.fireTime <= now; });
}

double NSRunLoop::nextFireTimeLocked() const {
  double next = std::numeric_limits<double>::infinity();
  for (const ScheduledTimer& entry : timers_) next = std::min(next, entry.fireTime);
  return next;
}

bool NSRunLoop::idleLocked(double now) const {
  // Timers set for later do not count as work, so a loop with a repeating timer can still be idle.
  return blocks_.empty() && background_ == 0 && !hasDueTimerLocked(now);
}

void NSRunLoop::runFor(double seconds) {
  runUntil([] { return false; }, seconds);
}

bool NSRunLoop::runUntilIdle(double realDeadlineSeconds) {
  bindIfUnbound();
  const SteadyTime deadline = realDeadlineAfter(realDeadlineSeconds);
  for (;;) {
    runOnce();
    // Held from the idle test into the wait, so a block posted in between cannot slip by
    // unnoticed.
    std::unique_lock lock(mutex_);
    const double now = RunLoopClock::now();
    if (idleLocked(now)) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    if (!blocks_.empty() || hasDueTimerLocked(now)) continue;
    // Only background work is left: wait for it to finish or to post here.
    SteadyTime wake = deadline;
    // Virtual time does not move while waiting, so the next timer is a reason to wake only on the
    // real clock.
    if (!RunLoopClock::isVirtual()) {
      wake = std::min(wake, RunLoopClock::realTimePoint(nextFireTimeLocked()));
    }
    changed_.wait_until(lock, wake);
  }
}

bool NSRunLoop::runUntil(const std::function<bool()>& predicate, double seconds) {
  bindIfUnbound();
  const double end = RunLoopClock::now() + (seconds > 0 ? seconds : 0);
  return RunLoopClock::isVirtual() ? runVirtual(predicate, end) : runReal(predicate, end);
}

bool NSRunLoop::runReal(const std::function<bool()>& predicate, double end) {
  for (;;) {
    runOnce();
    if (predicate()) return true;
    std::unique_lock lock(mutex_);
    const double now = RunLoopClock::now();
    // Comes after the predicate, so a run whose condition has been met reports success even if a
    // stop was requested.
    if (takeStop() || now >= end) return false;
    if (!blocks_.empty() || hasDueTimerLocked(now)) continue;
    const SteadyTime wake = RunLoopClock::realTimePoint(std::min(end, nextFireTimeLocked()));
    changed_.wait_until(lock, std::min(wake, std::chrono::steady_clock::now() + kPredicateSlice));
  }
}

bool NSRunLoop::runVirtual(const std::function<bool()>& predicate, double end) {
  for (;;) {
    // Finishes the work of the current instant before the clock moves. With end 10 and timers at 3
    // and 12, the clock goes to 3, then to 10, and the second timer stays scheduled.
    runUntilIdle();
    if (predicate()) return true;
    if (takeStop()) return false;
    double next = 0;
    {
      std::lock_guard lock(mutex_);
      next = nextFireTimeLocked();
    }
    // Without timers next is infinity, which also ends the loop; a timer due exactly at end still
    // fires.
    if (next > end) break;
    RunLoopClock::advanceTo(next);
  }
  RunLoopClock::advanceTo(end);
  runUntilIdle();
  return predicate();
}

bool NSRunLoop::takeStop() {
  // Reads and clears in one step, so a request ends a single run.
  return stopRequested_.exchange(false);
}

void NSRunLoop::stop() {
  stopRequested_ = true;
  // Taking the lock before signalling means a runner has either yet to test the flag or is already
  // waiting, so the wake-up is not lost.
  std::lock_guard lock(mutex_);
  changed_.notify_all();
}

bool NSRunLoop::isIdle() const {
  std::lock_guard lock(mutex_);
  return idleLocked(RunLoopClock::now());
}

void NSRunLoop::resetForTesting() {
  // Swapped out so that blocks are destroyed and timers invalidated without the lock, which any
  // call back into the loop would need.
  std::deque<std::function<void()>> dropped;
  std::vector<ScheduledTimer> timers;
  {
    std::lock_guard lock(mutex_);
    dropped.swap(blocks_);
    timers.swap(timers_);
  }
  for (ScheduledTimer& entry : timers) entry.timer->invalidate();
  stopRequested_ = false;
  owner_ = std::thread::id();
  RunLoopClock::useReal();
}

void NSRunLoop::post(std::function<void()> block) {
  std::lock_guard lock(mutex_);
  blocks_.push_back(std::move(block));
  changed_.notify_all();
}

void NSRunLoop::addTimer(const Ref<NSTimer>& timer, double fireTime) {
  std::lock_guard lock(mutex_);
  timers_.push_back({timer, fireTime, nextOrder_++});
  // Wakes a sleeping run so that it works out its wake time again; the new timer may be the
  // earliest.
  changed_.notify_all();
}

void NSRunLoop::removeTimer(const NSTimer& timer) {
  Ref<NSTimer> released;  // let go outside the lock: its destruction may post
  std::lock_guard lock(mutex_);
  auto found = std::find_if(timers_.begin(), timers_.end(), [&](const ScheduledTimer& entry) {
    return entry.timer.get() == &timer;
  });
  if (found == timers_.end()) return;
  released = std::move(found->timer);
  timers_.erase(found);
}

void NSRunLoop::backgroundWorkBegan() {
  std::lock_guard lock(mutex_);
  // Must be paired with backgroundWorkEnded: while the count is above zero, runUntilIdle waits
  // until its deadline.
  ++background_;
}

void NSRunLoop::backgroundWorkEnded() {
  std::lock_guard lock(mutex_);
  --background_;
  changed_.notify_all();
}
