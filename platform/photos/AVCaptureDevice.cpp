/*
 * Answers questions about capture permission from the device's permission store. A media type is
 * turned into a service name, and the stored status into an authorization code. Reading and asking
 * share both translations, so they agree on what counts as a grant.
 */
#include "platform/photos/AVCaptureDevice.h"

#include "platform/foundation/DevicePermissions.h"
#include "platform/foundation/Dispatch.h"
#include "platform/objc/ClassBuilder.h"

OBJC_IMPLEMENT(AVCaptureDevice) {}

namespace {

// Null marks a media type without a service; both callers test for it before they consult the
// permissions.
const char* serviceOf(const std::string& mediaType) {
  if (mediaType == AVMediaTypeVideo) return "camera";
  if (mediaType == AVMediaTypeAudio) return "microphone";
  return nullptr;
}

// Capture has no partial grant: a "limited" entry reads as a grant.
long statusOf(DevicePermissions::Status status) {
  switch (status) {
    case DevicePermissions::Status::restricted:
      return AVAuthorizationStatusRestricted;
    case DevicePermissions::Status::denied:
      return AVAuthorizationStatusDenied;
    case DevicePermissions::Status::authorized:
    case DevicePermissions::Status::limited:
      return AVAuthorizationStatusAuthorized;
    // A status not listed above reads as undecided.
    default:
      return AVAuthorizationStatusNotDetermined;
  }
}

void answer(std::function<void(bool)> handler, bool granted) {
  // An empty handler is dropped here, because calling an empty std::function throws.
  if (!handler) return;
  dispatch_async(dispatch_get_global_queue(DISPATCH_QUEUE_PRIORITY_DEFAULT, 0),
                 [handler = std::move(handler), granted] { handler(granted); });
}

}  // namespace

long AVCaptureDevice::authorizationStatusForMediaType(const std::string& mediaType) {
  const char* service = serviceOf(mediaType);
  if (service == nullptr) return AVAuthorizationStatusNotDetermined;
  return statusOf(DevicePermissions::current().status(service));
}

void AVCaptureDevice::requestAccessForMediaType_completionHandler(
    const std::string& mediaType, std::function<void(bool)> handler) {
  const char* service = serviceOf(mediaType);
  if (service == nullptr) {
    answer(std::move(handler), false);
    return;
  }
  DevicePermissions::current().request(
      service, [handler = std::move(handler)](DevicePermissions::Status status) mutable {
        // The lambda is mutable because it gives its handler away, so it serves for one answer.
        answer(std::move(handler), statusOf(status) == AVAuthorizationStatusAuthorized);
      });
}
