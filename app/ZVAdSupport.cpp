/*
 * Returns the advertising identifier as text, checking the user's tracking permission first on
 * systems that have one. Older systems skip the check and go straight to the identifier.
 */
#include "app/ZVAdSupport.h"

#include "platform/objc/ClassBuilder.h"
#include "platform/uikit/ASIdentifierManager.h"
#include "platform/uikit/ATTrackingManager.h"
#include "platform/uikit/UIDeviceSettings.h"

OBJC_IMPLEMENT(ZVAdSupport) {
  builder.classMethod<&ZVAdSupport::getIdfaIndentify>("getIdfaIndentify");
}

namespace {
constexpr int kTrackingPermissionSince = 14;  // major system version
}

std::string ZVAdSupport::getIdfaIndentify() {
  if (UIDeviceSettings::current().majorSystemVersion() >= kTrackingPermissionSince) {
    auto status = ATTrackingManager::trackingAuthorizationStatus();
    if (status == ATTrackingManagerAuthorizationStatusNotDetermined) {
      ATTrackingManager::requestTrackingAuthorizationWithCompletionHandler(
          [](ATTrackingManagerAuthorizationStatus) {});
      // The prompt's answer arrives later and its handler ignores it, so a later call has to read
      // the new status.
      return "";
    }
    if (status != ATTrackingManagerAuthorizationStatusAuthorized) return "";
  }
  return ASIdentifierManager::sharedManager()->advertisingIdentifier().UUIDString();
}
