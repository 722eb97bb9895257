#pragma once

#include <optional>
#include <string>

#include "platform/objc/ClassBuilder.h"

// One waiting page call of the geolocation plugin.
class NXLocationReqest : public NSObject {
  OBJC_CLASS(NXLocationReqest, NSObject);

  bool isWatchReq = false;
  bool isGeocode = false;
  std::string providerType;            // the provider the request waits on
  std::string JSResponseId;            // the callback id that receives the answers
  std::optional<std::string> watchId;  // the page's watch id; none for a one-shot request
  std::string coordType;               // what the provider's getSupportCoorType answered
};
