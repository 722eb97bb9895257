#pragma once

// Only what code asks of threads on the device: whether it is on the main thread.
class NSThread {
 public:
  // The thread bound to the main run loop; before any binding, the process's initial thread.
  static bool isMainThread();
};
