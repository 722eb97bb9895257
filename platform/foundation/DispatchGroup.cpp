/*
 * Keeps a count of outstanding work under a mutex; the leave that brings it to zero wakes the
 * waiters and submits the stored notify blocks to their queues.
 */
#include "platform/foundation/DispatchGroup.h"

#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/RunLoopClock.h"

void DispatchGroup::enter() {
  std::lock_guard lock(mutex_);
  ++count_;
}

void DispatchGroup::leave() {
  decltype(notify_) due;
  {
    std::lock_guard lock(mutex_);
    if (count_ == 0) return;
    if (--count_ > 0) return;
    // Swapping empties the list, so each block is submitted once, and async can then be called
    // without holding the mutex.
    due.swap(notify_);
    emptied_.notify_all();
  }
  for (auto& [queue, block] : due) queue->async(std::move(block));
}

void DispatchGroup::notify(std::shared_ptr<DispatchQueue> queue, std::function<void()> block) {
  {
    std::lock_guard lock(mutex_);
    if (count_ > 0) {
      notify_.emplace_back(std::move(queue), std::move(block));
      return;
    }
  }
  queue->async(std::move(block));
}

bool DispatchGroup::wait(double seconds) {
  std::unique_lock lock(mutex_);
  return RunLoopClock::waitUntil(emptied_, lock, RunLoopClock::now() + seconds,
                                 [this] { return count_ == 0; });
}
