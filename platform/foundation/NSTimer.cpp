#include "platform/foundation/NSTimer.h"

#include <algorithm>

#include "platform/foundation/NSRunLoop.h"
#include "platform/foundation/RunLoopClock.h"
#include "platform/objc/ClassBuilder.h"

namespace {
// The device's floor for an interval, which also keeps a zero-interval repeat from spinning.
constexpr double kMinimumInterval = 0.0001;
}  // namespace

OBJC_IMPLEMENT(NSTimer) {
  builder.method<&NSTimer::invalidate>("invalidate");
  builder.method<&NSTimer::isValid>("isValid");
  builder.method<&NSTimer::fire>("fire");
  builder.method<&NSTimer::timeInterval>("timeInterval");
}

NSTimer::NSTimer(double seconds, bool repeats, Block block)
    : interval_(std::max(seconds, kMinimumInterval)), repeats_(repeats), block_(std::move(block)) {}

Ref<NSTimer> NSTimer::scheduledTimerWithTimeInterval(double seconds, bool repeats, Block block) {
  auto timer = std::make_shared<NSTimer>(seconds, repeats, std::move(block));
  NSRunLoop::main().addTimer(timer, RunLoopClock::now() + timer->interval_);
  return timer;
}

void NSTimer::invalidate() {
  if (!valid_.exchange(false)) return;
  Block released;
  {
    std::lock_guard lock(mutex_);
    released.swap(block_);
  }
  NSRunLoop::main().removeTimer(*this);
}

void NSTimer::fire() {
  if (!valid_) return;
  Block block;
  {
    // A copy, so that invalidating from inside the block cannot destroy the running one.
    std::lock_guard lock(mutex_);
    block = block_;
  }
  auto self = std::static_pointer_cast<NSTimer>(shared_from_this());
  if (block) block(self);
  if (!repeats_) invalidate();
}
