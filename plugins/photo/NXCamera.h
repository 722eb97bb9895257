#pragma once

#include <string>

#include "host/NXPlugin.h"

// The page API of the camera. Registered under its class name; the navigator reads its
// permission word through the class method `authorizationStatusForVideoType`.
class NXCamera : public NXPlugin {
  OBJC_CLASS(NXCamera, NXPlugin);

  // Video capture permission as a host word: restricted and denied give "denied", authorized
  // "authorized", anything else "notDetermined". Requests nothing.
  static std::string authorizationStatusForVideoType();
};
