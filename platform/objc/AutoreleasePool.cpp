#include "platform/objc/AutoreleasePool.h"

#include <vector>

#include "platform/objc/NSObject.h"

namespace {
// Threads that never open a pool still drain at thread exit.
thread_local std::vector<Ref<NSObject>> t_pending;
}  // namespace

AutoreleasePool::AutoreleasePool() : mark_(t_pending.size()) {}

AutoreleasePool::~AutoreleasePool() {
  // Releasing may run destructors that autorelease again: pop one at a time.
  while (t_pending.size() > mark_) {
    Ref<NSObject> last = std::move(t_pending.back());
    t_pending.pop_back();
  }
}

id objc_autorelease(Ref<NSObject> object) {
  id raw = object.get();
  if (raw != nullptr) t_pending.push_back(std::move(object));
  return raw;
}
