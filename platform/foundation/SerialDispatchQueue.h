#pragma once

#include <deque>
#include <memory>
#include <mutex>

#include "platform/foundation/DispatchQueue.h"

// One block at a time, in submission order, on the shared worker pool. A sync caller takes
// its turn in the order and runs the block on its own thread, holding no worker while it
// waits; a sync call from inside the queue's own block runs inline.
class SerialDispatchQueue : public DispatchQueue {
 public:
  using DispatchQueue::DispatchQueue;

  void async(std::function<void()> block) override;
  void sync(const std::function<void()>& block) override;

 private:
  struct Turn;
  struct Item {
    std::function<void()> block;
    std::shared_ptr<Turn> syncTurn;  // set for a sync caller waiting for its turn
  };

  void drain();
  void release();
  std::shared_ptr<SerialDispatchQueue> self();

  std::mutex mutex_;
  std::deque<Item> items_;
  bool busy_ = false;  // a drain or a sync caller owns the queue
};
