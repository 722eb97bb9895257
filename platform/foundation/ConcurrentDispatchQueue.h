#pragma once

#include "platform/foundation/DispatchQueue.h"

// Blocks run side by side on the shared worker pool; the global queues are of this kind.
class ConcurrentDispatchQueue : public DispatchQueue {
 public:
  using DispatchQueue::DispatchQueue;

  void async(std::function<void()> block) override;
  // Runs on the calling thread, as the device does, so it never waits for a free worker.
  void sync(const std::function<void()>& block) override;
};
