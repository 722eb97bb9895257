#pragma once

#include "platform/maps/AMapLocationReGeocode.h"
#include "plugins/location/NXLocationAddress.h"

// An address made from the map SDK's re-geocode result.
class NXAMapAddress : public NXLocationAddress {
  OBJC_CLASS(NXAMapAddress, NXLocationAddress);

  // Null for a nil result.
  static Ref<NXAMapAddress> addressWithGeoCodeResult(Ref<AMapLocationReGeocode> result);
};
