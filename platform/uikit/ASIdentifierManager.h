#pragma once

#include <string>

#include "platform/objc/ClassBuilder.h"

// The advertising identifier. There is no UUID object in the stand-in yet, so the identifier
// is answered as its text (the device's advertisingIdentifier.UUIDString).
class ASIdentifierManager : public NSObject {
  OBJC_CLASS(ASIdentifierManager, NSObject);

  static constexpr const char* kZeroIdentifier = "00000000-0000-0000-0000-000000000000";

  static Ref<ASIdentifierManager> sharedManager();

  // The device setting "tracking.advertisingIdentifier" once tracking is authorised (or on a
  // system older than 14, which has no such permission); zeros otherwise, as on the device.
  std::string advertisingIdentifier() const;
  bool isAdvertisingTrackingEnabled() const;
};
