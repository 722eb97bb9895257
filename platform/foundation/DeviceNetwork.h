#pragma once

#include <mutex>
#include <string>

// The kind of network the simulated device is on ("wifi" until told otherwise), as the
// `network` input sets it. "none" means no network: services that need one (geocoders) fail
// with their network error. Any thread.
class DeviceNetwork {
 public:
  static std::string type();
  // A non-empty kind; anything else leaves the kind as it is.
  static void setType(const std::string& type);
  static bool isReachable() { return type() != "none"; }
  static void resetForTesting();
};
