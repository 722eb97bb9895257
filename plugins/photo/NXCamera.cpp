#include "plugins/photo/NXCamera.h"

#include "host/MVRStrings.h"
#include "platform/objc/ClassBuilder.h"
#include "platform/photos/AVCaptureDevice.h"

OBJC_IMPLEMENT(NXCamera) {
  builder.classMethod<&NXCamera::authorizationStatusForVideoType>(
      "authorizationStatusForVideoType");
}

std::string NXCamera::authorizationStatusForVideoType() {
  switch (AVCaptureDevice::authorizationStatusForMediaType(AVMediaTypeVideo)) {
    case AVAuthorizationStatusRestricted:
    case AVAuthorizationStatusDenied:
      return g_mvr_string_denied;
    case AVAuthorizationStatusAuthorized:
      return g_mvr_string_authorized;
    default:
      return g_mvr_string_notDetermined;
  }
}
