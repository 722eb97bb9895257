#pragma once

#include "platform/foundation/NSArray.h"

// A mutable array of objects for scripts, registered under the device's private class name
// "__NSArrayM" (pages see it as "NSMutableArray"). Like the device's, not for use from
// several threads at once.
class NXBridgeArray final : public NSArray {
  OBJC_CLASS(NXBridgeArray, NSArray);

  // Null is not stored.
  void addObject(const Ref<NSObject>& object);
  void removeAllObjects();
};
