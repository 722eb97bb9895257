/*
 * Fetches one position for a caller: a helper takes a provider, becomes its delegate, starts it
 * and waits for a fix, a failure or the time-out. All three end in finish, which tears everything
 * down before it runs the block.
 */
#include "plugins/location/NXLocationHelper.h"

#include <algorithm>

#include "platform/foundation/RunLoopClock.h"
#include "platform/location/CLLocationManager.h"
#include "plugins/location/NXLocationServerManager.h"

OBJC_IMPLEMENT(NXLocationHelper) {
  builder
      .method<&NXLocationHelper::locationServer_didUpdateLocations_geocodeCompletion>(
          "locationServer:didUpdateLocations:geocodeCompletion:")
      .method<&NXLocationHelper::locationServer_didFailWithError>(
          "locationServer:didFailWithError:")
      .adopts("NXLocationServerDelegete");
}

void NXLocationHelper::getLocationTestAuthentication_withReslutBlock(bool requireAuthorization,
                                                                     Block block) {
  if (!block) return;
  const int status = CLLocationManager::authorizationStatus();
  if (requireAuthorization && status != kCLAuthorizationStatusAuthorizedAlways &&
      status != kCLAuthorizationStatusAuthorizedWhenInUse) {
    block(nullptr, nullptr);
    return;
  }
  auto helper = objc_new<NXLocationHelper>();
  // This deliberate cycle is the helper's only lasting owner shown here; destory breaks it, so
  // every path must reach finish.
  helper->keepAlive_ = helper;
  helper->block_ = std::move(block);
  helper->locationServer_ = NXLocationServerManager::getLocationServer();
  if (helper->locationServer_ == nullptr) return helper->finish(nullptr, nullptr);
  helper->coorsTypeValue_ = helper->locationServer_->getDefalutCoorType();
  // The delegate is set before the start, so an immediate answer is not lost.
  helper->locationServer_->setDelegate(helper);
  helper->locationServer_->startLocation(true);
  WeakRef<NXLocationHelper> weak = helper;
  helper->timeoutTimer_ = NSTimer::scheduledTimerWithTimeInterval(kTimeout, false, [weak](auto) {
    if (auto alive = weak.lock()) alive->finish(nullptr, nullptr);
  });
}

void NXLocationHelper::locationServer_didUpdateLocations_geocodeCompletion(Ref<NXLocationServer>,
                                                                           Ref<NSArray> locations,
                                                                           Ref<NXLocationAddress>) {
  auto location =
      locations == nullptr ? nullptr : objc_retain<CLLocation>(locations->objectAtIndex(0).get());
  Json result;
  if (location != nullptr) {
    // The larger accuracy figure is the worse one: 12 vertical and 5 horizontal give 12. A
    // negative figure marks an invalid reading, so -1 and 30 give 30. "ts" is the time of this
    // answer, not the fix's own timestamp.
    result =
        Json{{"lat", location->latitude()},
             {"lon", location->longitude()},
             {"accuracy", std::max(location->verticalAccuracy(), location->horizontalAccuracy())},
             {"type", coorsTypeValue_},
             {"ts", RunLoopClock::wallNow() * 1000}};
  }
  finish(std::move(result), nullptr);
}

void NXLocationHelper::locationServer_didFailWithError(Ref<NXLocationServer>, Ref<NSError> error) {
  finish(nullptr, error);
}

void NXLocationHelper::finish(Json result, Ref<NSError> error) {
  // Taking the block out first lets destory clear the member, so a second finish finds nothing to
  // run. Running it last means the provider is already released from this helper if the block
  // starts another look-up.
  Block block = std::move(block_);
  destory();
  if (block) block(std::move(result), std::move(error));
}

void NXLocationHelper::destory() {
  block_ = nullptr;
  if (timeoutTimer_ != nullptr) timeoutTimer_->invalidate();
  timeoutTimer_ = nullptr;
  if (locationServer_ != nullptr) {
    // Detached before the stop, so stopping cannot call back into the helper.
    locationServer_->setDelegate(nullptr);
    locationServer_->stopLocation();
  }
  // Every caller (the timer, the provider's delegate call) holds its own reference meanwhile.
  keepAlive_ = nullptr;
}
