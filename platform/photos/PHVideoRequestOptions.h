#pragma once

#include "platform/objc/NSObject.h"
#include "platform/photos/PHImageRequestOptions.h"

enum PHVideoRequestOptionsVersion : long {
  PHVideoRequestOptionsVersionCurrent = 0,
  PHVideoRequestOptionsVersionOriginal = 1,
};

enum PHVideoRequestOptionsDeliveryMode : long {
  PHVideoRequestOptionsDeliveryModeAutomatic = 0,
  PHVideoRequestOptionsDeliveryModeHighQualityFormat = 1,
  PHVideoRequestOptionsDeliveryModeMediumQualityFormat = 2,
  PHVideoRequestOptionsDeliveryModeFastFormat = 3,
};

// How a video request is served. The stand-in keeps one rendition of each video, so the
// version and the delivery mode are recorded and change nothing.
class PHVideoRequestOptions : public NSObject {
  OBJC_CLASS(PHVideoRequestOptions, NSObject);

  long version = PHVideoRequestOptionsVersionCurrent;
  long deliveryMode = PHVideoRequestOptionsDeliveryModeAutomatic;
  bool networkAccessAllowed = false;
  PHImageRequestOptions::ProgressHandler progressHandler;
};
