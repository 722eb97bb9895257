/*
 * Answers the main-thread question by asking the main run loop about its binding.
 */
#include "platform/foundation/NSThread.h"

#include "platform/foundation/NSRunLoop.h"

bool NSThread::isMainThread() {
  return NSRunLoop::main().isBoundToCurrentThread();
}
