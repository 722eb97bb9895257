#pragma once

#include <vector>

#include "platform/objc/NSObject.h"

// A window's hardware-key dispatcher: offers a key to the objects added to it, in the order
// they were added, until one takes it. An object takes part by answering
// `handleKeyEvent:withArgs:` (key type, arguments -> whether it took the key); it is held
// weakly and added once. Key type 0 is the back key. Main thread only.
class MVRKeyEventDelegate final : public NSObject {
  OBJC_CLASS(MVRKeyEventDelegate, NSObject);

  void addDelegate(const Ref<NSObject>& delegate);
  void removeDelegate(const Ref<NSObject>& delegate);
  // Whether a delegate took the key.
  bool handleKeyEvent(long keyType);

 private:
  std::vector<WeakRef<NSObject>> delegates_;
};
