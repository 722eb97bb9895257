#include "platform/uikit/ASIdentifierManager.h"

#include "platform/uikit/ATTrackingManager.h"
#include "platform/uikit/UIDeviceSettings.h"

OBJC_IMPLEMENT(ASIdentifierManager) {
  builder.classMethod<&ASIdentifierManager::sharedManager>("sharedManager")
      .method<&ASIdentifierManager::isAdvertisingTrackingEnabled>("isAdvertisingTrackingEnabled");
}

Ref<ASIdentifierManager> ASIdentifierManager::sharedManager() {
  static const Ref<ASIdentifierManager> manager = objc_new<ASIdentifierManager>();
  return manager;
}

NSUUID ASIdentifierManager::advertisingIdentifier() const {
  // Tracking permission exists from iOS 14; before it the identifier is always given.
  const bool permitted =
      UIDeviceSettings::current().majorSystemVersion() < 14 || isAdvertisingTrackingEnabled();
  // The setting only ever holds a well-formed identifier (see UIDeviceSettings).
  return NSUUID::fromString(permitted ? UIDeviceSettings::current().advertisingIdentifier
                                      : kZeroIdentifier)
      .value_or(NSUUID());
}

bool ASIdentifierManager::isAdvertisingTrackingEnabled() const {
  return ATTrackingManager::trackingAuthorizationStatus() ==
         ATTrackingManagerAuthorizationStatusAuthorized;
}
