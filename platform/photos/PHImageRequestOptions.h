#pragma once

#include <functional>
#include <nlohmann/json.hpp>

#include "platform/foundation/NSError.h"
#include "platform/objc/NSObject.h"

enum PHImageRequestOptionsDeliveryMode : long {
  PHImageRequestOptionsDeliveryModeOpportunistic = 0,
  PHImageRequestOptionsDeliveryModeHighQualityFormat = 1,
  PHImageRequestOptionsDeliveryModeFastFormat = 2,
};

enum PHImageRequestOptionsResizeMode : long {
  PHImageRequestOptionsResizeModeNone = 0,
  PHImageRequestOptionsResizeModeFast = 1,
  PHImageRequestOptionsResizeModeExact = 2,
};

enum PHImageRequestOptionsVersion : long {
  PHImageRequestOptionsVersionCurrent = 0,
  PHImageRequestOptionsVersionUnadjusted = 1,
  PHImageRequestOptionsVersionOriginal = 2,
};

// Result info keys (the info is a JSON object; an error travels as {"domain", "code",
// "description"} under PHImageErrorKey).
inline constexpr const char* PHImageResultIsDegradedKey = "PHImageResultIsDegradedKey";
inline constexpr const char* PHImageCancelledKey = "PHImageCancelledKey";
inline constexpr const char* PHImageErrorKey = "PHImageErrorKey";
inline constexpr const char* PHImageResultIsInCloudKey = "PHImageResultIsInCloudKey";
inline constexpr const char* PHImageResultRequestIDKey = "PHImageResultRequestIDKey";

// How an image or image-data request is served.
class PHImageRequestOptions : public NSObject {
  OBJC_CLASS(PHImageRequestOptions, NSObject);

  // progress 0...1, an error (or null), a flag the handler may set to stop, the info.
  using ProgressHandler = std::function<void(double progress, Ref<NSError> error, bool* stop,
                                             nlohmann::ordered_json info)>;

  long version = PHImageRequestOptionsVersionCurrent;
  long deliveryMode = PHImageRequestOptionsDeliveryModeOpportunistic;
  long resizeMode = PHImageRequestOptionsResizeModeFast;
  bool networkAccessAllowed = false;
  ProgressHandler progressHandler;
};
