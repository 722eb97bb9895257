/*
 * Hands blocks to the main run loop: async queues and returns, while sync holds the calling thread
 * on a future until the block has run.
 */
#include "platform/foundation/MainDispatchQueue.h"

#include <future>

#include "platform/foundation/NSRunLoop.h"
#include "platform/foundation/NSThread.h"

void MainDispatchQueue::async(std::function<void()> block) {
  NSRunLoop::main().post(std::move(block));
}

void MainDispatchQueue::sync(const std::function<void()>& block) {
  // Posting and then waiting here would deadlock, since this thread drains the loop.
  if (NSThread::isMainThread()) {
    block();
    return;
  }
  // A dropped block destroys the promise, which still releases the waiter.
  auto done = std::make_shared<std::promise<void>>();
  std::future<void> finished = done->get_future();
  // Capturing the block by reference holds because the caller's frame stays in wait() below.
  NSRunLoop::main().post([&block, done] {
    block();
    done->set_value();
  });
  finished.wait();
}
