#pragma once

#include <string>

#include "host/NXPlugin.h"

// The application's caches. `clear:` [callback id] empties the shared cookie store, the
// shared URL cache and the caches folder (made again, empty) on the calling thread, and
// answers "sucess". `calculate:` [callback id] measures the caches folder on a global queue
// and answers its size in bytes (0 without a caches folder) on the main queue. Each answers
// once, never with an error.
class NXCache : public NXPlugin {
  OBJC_CLASS(NXCache, NXPlugin);

  void clear(Ref<NXMethod> method);
  void calculate(Ref<NXMethod> method);

  // Library/Caches of the application; empty when the system names no library folder.
  const std::string& cacheFileName();

 private:
  std::string cacheFileName_;
};
