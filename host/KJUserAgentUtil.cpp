#include "host/KJUserAgentUtil.h"

#include "host/MVRAppContext.h"
#include "host/MVRCore.h"

std::string KJUserAgentUtil::currentUserAgent() {
  const Ref<MVRCore> core = MVRCore::Instance();
  if (core != nullptr && core->currentApp() != nullptr) return core->currentApp()->userAgent();
  // No application runs: a bare context answers the device's agent with the marker.
  return objc_new<MVRAppContext>()->userAgent();
}
