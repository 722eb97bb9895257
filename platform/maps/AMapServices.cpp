/*
 * Registers the services object's accessors under their selectors and keeps one shared instance,
 * built on first use and replaced as a whole by resetForTesting.
 */
#include "platform/maps/AMapServices.h"

OBJC_IMPLEMENT(AMapServices) {
  builder.classMethod<&AMapServices::sharedServices>("sharedServices")
      .method<&AMapServices::apiKey>("apiKey")
      .method<&AMapServices::setApiKey>("setApiKey:")
      .method<&AMapServices::enableHTTPS>("enableHTTPS")
      .method<&AMapServices::setEnableHTTPS>("setEnableHTTPS:");
}

namespace {
Ref<AMapServices>& shared() {
  static auto* services = new Ref<AMapServices>(objc_new<AMapServices>());
  return *services;
}
}  // namespace

Ref<AMapServices> AMapServices::sharedServices() {
  return shared();
}

void AMapServices::resetForTesting() {
  // Assigns through the reference, so code still holding the earlier object keeps it with its old
  // settings.
  shared() = objc_new<AMapServices>();
}
