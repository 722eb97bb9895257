#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/objc/NSObject.h"

// The answer of a library fetch. Asset results hold row ids only and read an asset from the
// index when it is asked for, so a fetch over the whole library costs one id per asset;
// collection results hold their objects. Immutable; any thread.
class PHFetchResult : public NSObject {
  OBJC_CLASS(PHFetchResult, NSObject);

  using Loader = std::function<Ref<NSObject>(std::int64_t rowID)>;
  static Ref<PHFetchResult> withRowIDs(std::vector<std::int64_t> rowIDs, Loader loader);
  static Ref<PHFetchResult> withObjects(std::vector<Ref<NSObject>> objects);

  unsigned long count() const;
  // Null past the end (or for a row that left the index since the fetch).
  Ref<NSObject> objectAtIndex(unsigned long index) const;
  Ref<NSObject> firstObject() const { return objectAtIndex(0); }
  Ref<NSObject> lastObject() const { return count() == 0 ? nullptr : objectAtIndex(count() - 1); }
  // In order; the block may set its stop flag.
  void enumerateObjectsUsingBlock(
      const std::function<void(const Ref<NSObject>&, unsigned long, bool*)>& block) const;
  const std::vector<std::int64_t>& rowIDs() const { return rowIDs_; }

 private:
  std::vector<std::int64_t> rowIDs_;
  Loader loader_;
  std::vector<Ref<NSObject>> objects_;
};
