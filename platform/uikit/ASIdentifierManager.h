#pragma once

#include "platform/foundation/NSUUID.h"
#include "platform/objc/ClassBuilder.h"

// The advertising identifier manager. The identifier is a value here (NSUUID is not a runtime
// object in the stand-in), so only the tracking flag is reachable through the runtime.
class ASIdentifierManager : public NSObject {
  OBJC_CLASS(ASIdentifierManager, NSObject);

  static constexpr const char* kZeroIdentifier = "00000000-0000-0000-0000-000000000000";

  static Ref<ASIdentifierManager> sharedManager();

  // The device setting "tracking.advertisingIdentifier" once tracking is authorised (or on a
  // system older than 14, which has no such permission); zeros otherwise, as on the device.
  NSUUID advertisingIdentifier() const;
  bool isAdvertisingTrackingEnabled() const;
};
