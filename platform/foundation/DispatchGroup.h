#pragma once

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

class DispatchQueue;

// Counts outstanding work; notify blocks are submitted when the count falls to zero.
class DispatchGroup {
 public:
  void enter();
  // An unmatched leave is ignored rather than driving the count negative.
  void leave();
  void notify(std::shared_ptr<DispatchQueue> queue, std::function<void()> block);
  // Waits up to `seconds` on the run loop clock; answers whether the group emptied.
  bool wait(double seconds);

 private:
  std::mutex mutex_;
  std::condition_variable emptied_;
  int count_ = 0;
  std::vector<std::pair<std::shared_ptr<DispatchQueue>, std::function<void()>>> notify_;
};
