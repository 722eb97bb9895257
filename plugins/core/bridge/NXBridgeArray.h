#pragma once

#include <mutex>
#include <vector>

#include "platform/objc/NSObject.h"

// A mutable array of objects for scripts, registered under the device's private class name
// "__NSArrayM" (pages see it as "NSMutableArray").
class NXBridgeArray final : public NSObject {
  OBJC_CLASS(NXBridgeArray, NSObject);

  // Null is not stored.
  void addObject(const Ref<NSObject>& object);
  unsigned long count() const;
  // Null past the end.
  Ref<NSObject> objectAtIndex(unsigned long index) const;
  void removeAllObjects();

 private:
  mutable std::mutex lock_;
  std::vector<Ref<NSObject>> objects_;
};
