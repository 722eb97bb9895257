// The process entry of a UIKit application, blocking as on the device, and the same start
// without the run loop for tests and drivers that pump the main loop themselves.
#pragma once

#include <string>

#include "platform/objc/objc.h"

struct UIApplicationStartResult {
  enum Code { ok = 0, unknownApplicationClass = 1, unknownDelegateClass = 2, alreadyStarted = 3 };
  int code = ok;
  std::string message;
  // The delegate's answer to application:didFinishLaunchingWithOptions:.
  bool launched = false;
};

// Installs the shared application (of `principalClassName` when given: a registered
// subclass of UIApplication), makes the delegate from `delegateClassName` through the
// runtime (alloc, then init), sends it application:didFinishLaunchingWithOptions: and makes
// the application active. Returns at once; call on the main thread.
UIApplicationStartResult UIApplicationStart(const std::string& principalClassName,
                                            const std::string& delegateClassName,
                                            const Ref<NSObject>& launchOptions = nullptr);

// UIApplicationStart, then runs the main run loop until the application terminates. Answers
// 0 then, or the start's code (with its message on standard error) when it failed. The
// arguments are the process's, kept by the caller where it needs them.
int UIApplicationMain(int argc, char* argv[], const char* principalClassName,
                      const char* delegateClassName);
