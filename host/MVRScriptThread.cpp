/*
 * Runs queued blocks on a detached thread. The queue, its lock and the stop flag sit in a State
 * that the object and the loop share; async() adds a block and wakes the loop, stop() sets the
 * flag and takes the queue away. Each backgroundWorkBegan is matched by one backgroundWorkEnded,
 * from the loop or from stop().
 */
#include "host/MVRScriptThread.h"

#include "platform/foundation/NSRunLoop.h"

MVRScriptThread::MVRScriptThread() {
  // Captures the State and not this, so the loop can outlive the object.
  std::thread thread([state = state_] { loop(state); });
  id_ = thread.get_id();
  thread.detach();
}

MVRScriptThread::~MVRScriptThread() {
  stop();
}

void MVRScriptThread::stop() {
  std::deque<std::function<void()>> dropped;
  {
    std::lock_guard guard(state_->lock);
    state_->stopping = true;
    dropped.swap(state_->blocks);
  }
  state_->wake.notify_all();
  for (std::size_t count = dropped.size(); count > 0; --count) {
    NSRunLoop::main().backgroundWorkEnded();
  }
}

bool MVRScriptThread::async(std::function<void()> block) {
  {
    std::lock_guard guard(state_->lock);
    if (state_->stopping) return false;
    // Counted before the thread can see it, so its end never comes first.
    NSRunLoop::main().backgroundWorkBegan();
    state_->blocks.push_back(std::move(block));
  }
  state_->wake.notify_one();
  return true;
}

void MVRScriptThread::loop(const std::shared_ptr<State>& state) {
  for (;;) {
    std::function<void()> block;
    {
      std::unique_lock guard(state->lock);
      state->wake.wait(guard, [&state] { return state->stopping || !state->blocks.empty(); });
      if (state->stopping) return;
      block = std::move(state->blocks.front());
      state->blocks.pop_front();
    }
    block();
    block = nullptr;  // what it kept alive goes before the work counts as done
    NSRunLoop::main().backgroundWorkEnded();
  }
}
