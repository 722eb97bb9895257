/*
 * Hands asynchronous blocks to the shared pool and runs synchronous ones directly, both through
 * `runHeld`.
 */
#include "platform/foundation/ConcurrentDispatchQueue.h"

#include "platform/foundation/DispatchThreadPool.h"

void ConcurrentDispatchQueue::async(std::function<void()> block) {
  // The captured `self` keeps the queue alive until the block has run.
  DispatchThreadPool::shared().submit(
      counted([self = shared_from_this(), block = std::move(block)] {
        static_cast<ConcurrentDispatchQueue&>(*self).runHeld(block);
      }));
}

void ConcurrentDispatchQueue::sync(const std::function<void()>& block) {
  runHeld(block);
}
