#include "plugins/photo/NXGallery.h"

#include "host/MVRStrings.h"
#include "platform/objc/ClassBuilder.h"
#include "platform/photos/PHPhotoLibrary.h"
#include "platform/uikit/UIDeviceSettings.h"

OBJC_IMPLEMENT(NXGallery) {
  builder.classMethod<&NXGallery::authorizationStatus>("authorizationStatus");
}

std::string NXGallery::authorizationStatus() {
  // Access levels exist from system version 14; before, the plain status is all there is.
  const long status =
      UIDeviceSettings::current().majorSystemVersion() >= 14
          ? PHPhotoLibrary::authorizationStatusForAccessLevel(PHAccessLevelReadWrite)
          : PHPhotoLibrary::authorizationStatus();
  switch (status) {
    case PHAuthorizationStatusRestricted:
    case PHAuthorizationStatusDenied:
      return g_mvr_string_denied;
    case PHAuthorizationStatusAuthorized:
    case PHAuthorizationStatusLimited:
      return g_mvr_string_authorized;
    default:
      return g_mvr_string_notDetermined;
  }
}
