#pragma once

#include <mutex>

// The device has one camera and one photo picker: one photo session (a pick with its export,
// or a capture until it answers) runs at a time, whichever frame or plugin started it. Any
// thread.
class NXPhotoSession {
 public:
  // Claims the session for `owner`; false when another owner holds it. Claiming again by the
  // holder succeeds.
  static bool begin(const void* owner);
  // Releases it when `owner` holds it; anything else is ignored.
  static void end(const void* owner);
  static bool isRunning();

 private:
  static std::mutex lock_;
  static const void* owner_;
};
