/*
 * Supplies the neutral defaults of a location provider, a short queue of fixes awaiting reverse
 * geocoding, and a guarded way to message the delegate. The base starts and geocodes nothing; a
 * subclass overrides those calls and reports through tellDelegate.
 */
#include "plugins/location/NXLocationServer.h"

#include "platform/location/CLLocationManager.h"
#include "platform/uikit/UIMessage.h"

OBJC_IMPLEMENT(NXLocationServer) {
  builder.classMethod<&NXLocationServer::authorizedStatus>("authorizedStatus")
      .adopts("NXLocationServer");
}

bool NXLocationServer::isLocationServicesEnabled() const {
  return CLLocationManager::locationServicesEnabled();
}

std::optional<std::string> NXLocationServer::getSupportCoorType(const Json&) const {
  return std::nullopt;
}

void NXLocationServer::startLocation(bool) {}

void NXLocationServer::reverseGeocodeLocation(const Ref<CLLocation>&) {}

int NXLocationServer::authorizedStatus() {
  return CLLocationManager::authorizationStatus();
}

// Keeps the head and replaces what waited behind it: with [A, B] queued, adding [C, D] leaves [A,
// D]. An empty queue given [C, D] takes both; given [C], just that one.
void NXLocationServer::addLocations(const std::vector<Ref<CLLocation>>& locations) {
  if (locations.empty()) return;
  if (reverseLocations_.size() > 1) reverseLocations_.resize(1);
  if (reverseLocations_.empty() && locations.size() > 1)
    reverseLocations_.push_back(locations.front());
  reverseLocations_.push_back(locations.back());
}

Ref<CLLocation> NXLocationServer::getFirstLocation() const {
  return reverseLocations_.empty() ? nullptr : reverseLocations_.front();
}

void NXLocationServer::removeFirstLocation() {
  if (!reverseLocations_.empty()) reverseLocations_.erase(reverseLocations_.begin());
}

void NXLocationServer::tellDelegate(const char* selector, std::initializer_list<id> arguments) {
  // The locked reference keeps the delegate alive until the send returns.
  Ref<NSObject> target = delegate_.lock();
  if (target == nullptr || !target->respondsToSelector(sel_registerName(selector))) return;
  UIMessage::send(target.get(), selector, arguments);
}
