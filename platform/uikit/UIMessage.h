#pragma once

#include <initializer_list>

#include "platform/objc/objc.h"

// Sends a message whose arguments are all objects (blocks included) to whatever method the
// receiver's class registered for it, whatever result type that method declares: delegates
// are written by others and may answer BOOL, NSInteger or nothing.
class UIMessage {
 public:
  struct Answer {
    bool sent = false;  // the receiver had a method of that shape and it ran
    long long number = 0;
    Ref<NSObject> object;
  };

  static Answer send(id receiver, const char* selector, std::initializer_list<id> arguments);
};
