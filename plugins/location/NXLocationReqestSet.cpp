/*
 * Files waiting requests in one list per provider, under the request's own providerType. Adding
 * and removing both read that field, so it must not change while a request is in the set, or
 * removal would look in the wrong list. Provider lookups go to one list; the watch id lookup walks
 * the lists in provider name order.
 */
#include "plugins/location/NXLocationReqestSet.h"

#include <algorithm>

#include "platform/foundation/ASCIIText.h"

OBJC_IMPLEMENT(NXLocationReqestSet) {}

void NXLocationReqestSet::addRequest(const Ref<NXLocationReqest>& request) {
  if (request != nullptr) locationReq_[request->providerType].push_back(request);
}

void NXLocationReqestSet::removeRequest(const Ref<NXLocationReqest>& request) {
  if (request == nullptr) return;
  auto found = locationReq_.find(request->providerType);
  if (found == locationReq_.end()) return;
  // An emptied list keeps its map entry, which is why hasRequests also tests for emptiness.
  std::erase(found->second, request);
}

std::vector<Ref<NXLocationReqest>> NXLocationReqestSet::requestsForProvider(
    const std::string& provider) const {
  auto found = locationReq_.find(provider);
  return found == locationReq_.end() ? std::vector<Ref<NXLocationReqest>>() : found->second;
}

bool NXLocationReqestSet::hasRequests(const std::string& provider) const {
  auto found = locationReq_.find(provider);
  return found != locationReq_.end() && !found->second.empty();
}

Ref<NXLocationReqest> NXLocationReqestSet::getRequestByWathId(const std::string& watchId) const {
  for (const auto& [provider, requests] : locationReq_) {
    for (const auto& request : requests) {
      if (request->watchId && ASCIIText::equalsIgnoringCase(*request->watchId, watchId))
        return request;
    }
  }
  return nullptr;
}
