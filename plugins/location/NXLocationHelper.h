#pragma once

#include <functional>
#include <nlohmann/json.hpp>

#include "platform/foundation/NSArray.h"
#include "platform/foundation/NSError.h"
#include "platform/foundation/NSTimer.h"
#include "plugins/location/NXLocationAddress.h"
#include "plugins/location/NXLocationServer.h"

// A one-shot position fix for the host, with a 5-second time-out.
class NXLocationHelper : public NSObject {
  OBJC_CLASS(NXLocationHelper, NSObject);
  using Json = nlohmann::ordered_json;
  // (result or null, error or nil).
  using Block = std::function<void(Json, Ref<NSError>)>;

  static constexpr double kTimeout = 5;  // seconds

  // The block runs exactly once, on the main thread: at once with (null, nil) when
  // authorization is required and neither always nor when-in-use is granted; else with
  // {"lat", "lon", "accuracy", "type", "ts"} on the first fix (null when it held no
  // location), (null, error) on a failure, or (null, nil) after 5 s without either.
  static void getLocationTestAuthentication_withReslutBlock(bool requireAuthorization, Block block);

  void locationServer_didUpdateLocations_geocodeCompletion(Ref<NXLocationServer> server,
                                                           Ref<NSArray> locations,
                                                           Ref<NXLocationAddress> address);
  void locationServer_didFailWithError(Ref<NXLocationServer> server, Ref<NSError> error);

 private:
  void finish(Json result, Ref<NSError> error);
  void destory();

  Ref<NXLocationServer> locationServer_;
  Block block_;
  std::string coorsTypeValue_;
  Ref<NSTimer> timeoutTimer_;
  Ref<NXLocationHelper> keepAlive_;  // the helper lives until its first answer
};
