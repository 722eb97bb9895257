#pragma once

#include <string>

#include "host/NXPlugin.h"

// The page API of the photo library. Registered under its class name; the navigator reads
// its permission word through the class method `authorizationStatus`.
class NXGallery : public NXPlugin {
  OBJC_CLASS(NXGallery, NXPlugin);

  // The library's read-write permission as a host word: restricted and denied give "denied",
  // authorized and limited "authorized", anything else "notDetermined". Requests nothing.
  static std::string authorizationStatus();
};
