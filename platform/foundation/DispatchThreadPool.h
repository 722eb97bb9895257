#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

// The worker threads behind every queue but the main one: one per hardware thread, at least
// two, so that one blocked worker cannot starve the rest.
class DispatchThreadPool {
 public:
  static DispatchThreadPool& shared();

  explicit DispatchThreadPool(std::size_t threads);
  ~DispatchThreadPool();
  DispatchThreadPool(const DispatchThreadPool&) = delete;
  DispatchThreadPool& operator=(const DispatchThreadPool&) = delete;

  // Runs `task` on a worker under its own autorelease pool.
  void submit(std::function<void()> task);
  std::size_t size() const { return threads_.size(); }

 private:
  void work();

  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<std::function<void()>> tasks_;
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};
