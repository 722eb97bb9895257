#pragma once

#include "platform/foundation/DispatchQueue.h"

// The queue drained by the main run loop.
class MainDispatchQueue : public DispatchQueue {
 public:
  MainDispatchQueue() : DispatchQueue("main") {}

  void async(std::function<void()> block) override;
  // On the main thread the block runs inline; elsewhere the caller waits for the main loop to
  // run it, and returns without it if the loop drops it (a test reset).
  void sync(const std::function<void()>& block) override;
};
