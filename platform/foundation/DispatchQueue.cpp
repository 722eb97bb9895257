/*
 * Gives queue classes two helpers: a per-thread record of the queues whose blocks are running, and
 * a wrapper that reports asynchronous blocks to the main run loop as background work.
 */
#include "platform/foundation/DispatchQueue.h"

#include <algorithm>
#include <vector>

#include "platform/foundation/NSRunLoop.h"

namespace {

thread_local std::vector<const DispatchQueue*> t_held;

// Ends the count exactly once, whether the block ran or was dropped unrun.
class BackgroundWork {
 public:
  BackgroundWork() { NSRunLoop::main().backgroundWorkBegan(); }
  ~BackgroundWork() { NSRunLoop::main().backgroundWorkEnded(); }
  BackgroundWork(const BackgroundWork&) = delete;
  BackgroundWork& operator=(const BackgroundWork&) = delete;
};

}  // namespace

void DispatchQueue::runHeld(const std::function<void()>& block) {
  t_held.push_back(this);
  // The pop sits in a destructor so that the entry goes even when the block throws.
  struct Release {
    ~Release() { t_held.pop_back(); }
  } release;
  block();
}

bool DispatchQueue::isHeldByCurrentThread() const {
  return std::find(t_held.begin(), t_held.end(), this) != t_held.end();
}

std::function<void()> DispatchQueue::counted(std::function<void()> block) {
  // Shared because std::function needs a copyable target and BackgroundWork cannot be copied.
  auto work = std::make_shared<BackgroundWork>();
  return [block = std::move(block), work]() mutable {
    block();
    block = nullptr;
    work.reset();
  };
}
