/*
 * Serves time either from the system clocks or from a pair of stored readings, chosen by a flag.
 * The flag and both readings share one mutex, so a caller on any thread sees a consistent mode and
 * value. Waiting is built on the same readings: waitUntil asks now() on each pass and picks its
 * way of sleeping by mode.
 */
#include "platform/foundation/RunLoopClock.h"

#include <algorithm>
#include <cmath>

namespace {

struct VirtualState {
  std::mutex mutex;
  bool enabled = false;
  double monotonic = 0;
  double wall = 0;
};

VirtualState& state() {
  static VirtualState* s = new VirtualState;  // outlives worker threads at exit
  return *s;
}

double realMonotonic() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

double realWall() {
  return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

// A virtual wait re-checks the clock this often; only reached by waits that other threads end.
constexpr std::chrono::milliseconds kVirtualSlice{5};

}  // namespace

double RunLoopClock::now() {
  VirtualState& s = state();
  std::lock_guard lock(s.mutex);
  return s.enabled ? s.monotonic : realMonotonic();
}

double RunLoopClock::wallNow() {
  VirtualState& s = state();
  std::lock_guard lock(s.mutex);
  return s.enabled ? s.wall : realWall();
}

bool RunLoopClock::isVirtual() {
  VirtualState& s = state();
  std::lock_guard lock(s.mutex);
  return s.enabled;
}

// Must set both readings, since useReal leaves the old ones in place.
void RunLoopClock::useVirtual(double startWall) {
  VirtualState& s = state();
  std::lock_guard lock(s.mutex);
  // Starting from the real reading keeps deadlines taken just before the switch meaningful.
  s.monotonic = realMonotonic();
  s.wall = startWall;
  s.enabled = true;
}

void RunLoopClock::useReal() {
  VirtualState& s = state();
  std::lock_guard lock(s.mutex);
  s.enabled = false;
}

void RunLoopClock::advance(double seconds) {
  VirtualState& s = state();
  std::lock_guard lock(s.mutex);
  // Written as a negated comparison so that NaN is ignored too.
  if (!s.enabled || !(seconds > 0)) return;
  s.monotonic += seconds;
  s.wall += seconds;
}

void RunLoopClock::advanceTo(double monotonic) {
  VirtualState& s = state();
  std::lock_guard lock(s.mutex);
  if (!s.enabled || !(monotonic > s.monotonic)) return;
  // Set exactly rather than adding a difference, so a timer due at `monotonic` is due.
  s.wall += monotonic - s.monotonic;
  s.monotonic = monotonic;
}

bool RunLoopClock::waitUntil(std::condition_variable& cv, std::unique_lock<std::mutex>& lock,
                             double deadline, const std::function<bool()>& ready) {
  // NaN compares false with everything, so it would never expire; as minus infinity it has already
  // passed.
  if (std::isnan(deadline)) deadline = -kForever;
  // `ready` runs with `lock` held and before the deadline test, so a condition that holds wins
  // even over an expired deadline.
  while (!ready()) {
    if (now() >= deadline) return false;
    if (isVirtual()) {
      cv.wait_for(lock, kVirtualSlice);
    } else if (std::isinf(deadline)) {
      cv.wait(lock);
    } else {
      cv.wait_until(lock, realTimePoint(deadline));
    }
  }
  return true;
}

std::chrono::steady_clock::time_point RunLoopClock::realTimePoint(double monotonic) {
  const double until = monotonic - now();
  // The one-day cap keeps huge values from overflowing the conversion to clock ticks. A deadline
  // three days off wakes waitUntil after a day, and its loop waits again.
  const double wait = std::isnan(until) ? 0.0 : std::clamp(until, 0.0, 86'400.0);
  return std::chrono::steady_clock::now() +
         std::chrono::duration_cast<std::chrono::steady_clock::duration>(
             std::chrono::duration<double>(wait));
}
