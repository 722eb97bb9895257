/*
 * Runs blocks one at a time by passing a single ownership flag, `busy_`, between a pool worker and
 * sync callers. Whoever finds the queue idle sets the flag; others append to `items_`. The owner
 * either clears the flag on finding the list empty, under the same lock, or hands it on still set.
 */
#include "platform/foundation/SerialDispatchQueue.h"

#include <condition_variable>

#include "platform/foundation/DispatchThreadPool.h"
#include "platform/objc/AutoreleasePool.h"

struct SerialDispatchQueue::Turn {
  std::mutex mutex;
  std::condition_variable granted;
  bool ready = false;

  // `ready` stays set, so a grant that comes before await is not lost.
  void grant() {
    std::lock_guard lock(mutex);
    ready = true;
    granted.notify_one();
  }
  void await() {
    std::unique_lock lock(mutex);
    granted.wait(lock, [this] { return ready; });
  }
};

std::shared_ptr<SerialDispatchQueue> SerialDispatchQueue::self() {
  return std::static_pointer_cast<SerialDispatchQueue>(shared_from_this());
}

void SerialDispatchQueue::sync(const std::function<void()>& block) {
  if (isHeldByCurrentThread()) {
    block();
    return;
  }
  auto turn = std::make_shared<Turn>();
  bool idle = false;
  {
    std::lock_guard lock(mutex_);
    idle = !busy_;
    if (idle) {
      busy_ = true;
    } else {
      items_.push_back({nullptr, turn});
    }
  }
  if (!idle) turn->await();
  runHeld(block);
  release();
}

void SerialDispatchQueue::async(std::function<void()> block) {
  bool start = false;
  {
    std::lock_guard lock(mutex_);
    items_.push_back({counted(std::move(block)), nullptr});
    // Only the call that finds the queue idle submits a drain; an existing owner sees to later
    // items.
    start = !busy_;
    busy_ = true;
  }
  if (start) {
    // The captured pointer keeps the queue alive until the drain has run.
    DispatchThreadPool::shared().submit([queue = self()] { queue->drain(); });
  }
}

void SerialDispatchQueue::drain() {
  for (;;) {
    Item item;
    {
      std::lock_guard lock(mutex_);
      if (items_.empty()) {
        busy_ = false;
        return;
      }
      item = std::move(items_.front());
      items_.pop_front();
    }
    if (item.syncTurn) {
      // The queue passes to the waiting caller, who calls release() when done.
      item.syncTurn->grant();
      return;
    }
    AutoreleasePool pool;
    runHeld(item.block);
    // Destroys the block's captures while the pool still exists; `item` itself outlives it.
    item.block = nullptr;
  }
}

void SerialDispatchQueue::release() {
  {
    std::lock_guard lock(mutex_);
    if (items_.empty()) {
      busy_ = false;
      return;
    }
  }
  // `busy_` stays set, so no second drain can start meanwhile.
  DispatchThreadPool::shared().submit([queue = self()] { queue->drain(); });
}
