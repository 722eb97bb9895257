#pragma once

#include "platform/location/CLPlacemark.h"
#include "plugins/location/NXLocationAddress.h"

// An address made from a system placemark.
class NXSystemLocationAddress : public NXLocationAddress {
  OBJC_CLASS(NXSystemLocationAddress, NXLocationAddress);

  // Null for a nil placemark.
  static Ref<NXSystemLocationAddress> addressWithCLPlacemark(Ref<CLPlacemark> placemark);
};
