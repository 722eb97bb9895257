#pragma once

#include <cstddef>

#include "platform/objc/objc.h"

// Objects returned through plain C entry points (`id` results) must outlive the call that
// returned them: the entry point parks a strong reference in the current thread's pool,
// and the pool lets go when its scope ends. Run loops and queue workers open one pool per
// block they run.
class AutoreleasePool {
 public:
  AutoreleasePool();
  ~AutoreleasePool();
  AutoreleasePool(const AutoreleasePool&) = delete;
  AutoreleasePool& operator=(const AutoreleasePool&) = delete;

 private:
  std::size_t mark_;
};

// Keeps the object alive until the innermost pool of this thread drains; answers it as `id`.
id objc_autorelease(Ref<NSObject> object);
