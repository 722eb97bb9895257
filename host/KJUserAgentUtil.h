#pragma once

#include <string>

// The agent the host's own requests send: the running application's web agent (with the
// page's own agent once one is set), else the device's browser agent with the host marker.
class KJUserAgentUtil {
 public:
  static std::string currentUserAgent();
};
