#pragma once

#include "platform/objc/NSObject.h"

// Hears that a waiting dialog hid itself (a tap with "closeOnTap"), on the main thread. Not
// told when its owner closes it.
class MVRUIWaitingViewDelegate {
 public:
  virtual ~MVRUIWaitingViewDelegate() = default;
  virtual void hudWasHidden(const Ref<NSObject>& view) = 0;
};
