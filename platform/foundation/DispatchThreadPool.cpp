/*
 * Runs submitted tasks on a fixed set of threads fed from one first-in, first-out deque. submit
 * adds a task under the mutex and wakes a worker, which takes the front task, releases the lock
 * and runs it. Tasks are taken in order but may finish in another.
 */
#include "platform/foundation/DispatchThreadPool.h"

#include <algorithm>

#include "platform/objc/AutoreleasePool.h"

DispatchThreadPool& DispatchThreadPool::shared() {
  // Never destroyed: blocks may still be running while the process exits.
  static DispatchThreadPool* pool =
      new DispatchThreadPool(std::max(2u, std::thread::hardware_concurrency()));
  return *pool;
}

DispatchThreadPool::DispatchThreadPool(std::size_t threads) {
  threads_.reserve(threads);
  for (std::size_t i = 0; i < threads; ++i) threads_.emplace_back([this] { work(); });
}

DispatchThreadPool::~DispatchThreadPool() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  ready_.notify_all();
  for (std::thread& thread : threads_) thread.join();
}

void DispatchThreadPool::submit(std::function<void()> task) {
  {
    std::lock_guard lock(mutex_);
    tasks_.push_back(std::move(task));
  }
  ready_.notify_one();
}

void DispatchThreadPool::work() {
  for (;;) {
    std::function<void()> task;
    {
      std::unique_lock lock(mutex_);
      ready_.wait(lock, [this] { return stopping_ || !tasks_.empty(); });
      // Empty after the wait means stopping: tasks already queued are still run before the workers
      // exit and the destructor's joins return.
      if (tasks_.empty()) return;
      task = std::move(tasks_.front());
      tasks_.pop_front();
    }
    AutoreleasePool pool;
    task();
    task = nullptr;  // captures go while the pool still stands
  }
}
