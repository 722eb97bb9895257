#pragma once

#include <atomic>
#include <functional>
#include <mutex>

#include "platform/objc/NSObject.h"

// A timer on the main run loop, timed by the run loop clock. The loop keeps a scheduled timer
// alive until it is invalidated; a repeating timer keeps its original schedule (a late turn
// skips missed fires rather than shifting the rest).
class NSTimer : public NSObject {
  OBJC_CLASS(NSTimer, NSObject);

  using Block = std::function<void(Ref<NSTimer>)>;

  NSTimer(double seconds, bool repeats, Block block);

  // Safe from any thread; the block always runs on the main thread.
  static Ref<NSTimer> scheduledTimerWithTimeInterval(double seconds, bool repeats, Block block);

  // Stops the timer and releases its block; allowed inside the block itself.
  void invalidate();
  bool isValid() const { return valid_; }
  // Runs the block now without moving a repeating timer's schedule; a one-shot timer is
  // invalidated afterwards. Does nothing once invalid.
  void fire();
  double timeInterval() const { return interval_; }
  bool repeats() const { return repeats_; }

 private:
  const double interval_;
  const bool repeats_;
  std::atomic<bool> valid_{true};
  mutable std::mutex mutex_;
  Block block_;
};
