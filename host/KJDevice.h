#pragma once

#include "platform/objc/NSObject.h"

// The host's hold on the device: turns the interface to an orientation the host asks for
// (the stand-in's rotation), even while a full-screen player holds the rotation lock.
class KJDevice : public NSObject {
  OBJC_CLASS(KJDevice, NSObject);

  // Recorded as a host call; orientations outside 1 to 4 turn nothing.
  static void setDeviceInterfaceOrientation(long orientation);
};
