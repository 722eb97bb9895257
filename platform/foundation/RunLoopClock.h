#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <limits>
#include <mutex>

// The one source of time for timers, delays and time-outs. Real by default; tests switch to a
// virtual clock that only moves when told, so time-based behaviour runs without sleeping.
// All values are seconds: `now` is monotonic, `wallNow` counts from 1970.
class RunLoopClock {
 public:
  static constexpr double kForever = std::numeric_limits<double>::infinity();

  static double now();
  static double wallNow();
  static bool isVirtual();

  static void useVirtual(double startWall = 1'700'000'000.0);
  static void useReal();
  // Both move together; ignored in real mode and for backward moves.
  static void advance(double seconds);
  static void advanceTo(double monotonic);

  // Waits on `cv` until `ready` holds or the monotonic `deadline` passes; answers `ready()`.
  // Under the virtual clock the deadline is checked in short real slices, since advancing the
  // clock does not signal arbitrary condition variables.
  static bool waitUntil(std::condition_variable& cv, std::unique_lock<std::mutex>& lock,
                        double deadline, const std::function<bool()>& ready);

  // The real instant at which the clock will read `monotonic` (meaningful in real mode).
  static std::chrono::steady_clock::time_point realTimePoint(double monotonic);
};
