#pragma once

#include <map>
#include <string>
#include <vector>

#include "plugins/location/NXLocationReqest.h"

// The geolocation plugin's waiting requests, by provider name, in arrival order. Readers get
// snapshots, so answering and removing during a pass is safe. Main thread.
class NXLocationReqestSet : public NSObject {
  OBJC_CLASS(NXLocationReqestSet, NSObject);

  void addRequest(const Ref<NXLocationReqest>& request);
  void removeRequest(const Ref<NXLocationReqest>& request);
  std::vector<Ref<NXLocationReqest>> requestsForProvider(const std::string& provider) const;
  bool hasRequests(const std::string& provider) const;
  // The request whose watch id equals `watchId` ignoring ASCII letter case (the earliest within
  // a provider), or null; one-shot requests never match.
  Ref<NXLocationReqest> getRequestByWathId(const std::string& watchId) const;

 private:
  std::map<std::string, std::vector<Ref<NXLocationReqest>>> locationReq_;
};
