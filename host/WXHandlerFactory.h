#pragma once

#include <string>

#include "platform/objc/NSObject.h"

// The host's handlers of native pages by protocol name. "WXImgLoaderProtocol" answers the
// default image loader (WXImgLoaderDefaultImpl) unless another handler was registered.
// Main thread.
class WXHandlerFactory {
 public:
  static void registerHandler_withProtocol(const Ref<NSObject>& handler, const std::string& name);
  // The handler registered for the protocol; null for a protocol the host has none of.
  static Ref<NSObject> handlerForProtocol(const std::string& name);
  // Back to the host's own handlers (tests).
  static void resetForTesting();
};
