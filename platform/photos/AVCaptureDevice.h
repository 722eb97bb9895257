#pragma once

#include <functional>
#include <string>

#include "platform/objc/NSObject.h"

inline constexpr const char* AVMediaTypeVideo = "vide";
inline constexpr const char* AVMediaTypeAudio = "soun";

enum AVAuthorizationStatus : long {
  AVAuthorizationStatusNotDetermined = 0,
  AVAuthorizationStatusRestricted = 1,
  AVAuthorizationStatusDenied = 2,
  AVAuthorizationStatusAuthorized = 3,
};

// The capture devices' permission: video is the device's "camera" service, audio its
// "microphone". Any thread.
class AVCaptureDevice : public NSObject {
  OBJC_CLASS(AVCaptureDevice, NSObject);

  // Another media type answers not determined.
  static long authorizationStatusForMediaType(const std::string& mediaType);
  // Not determined: the user answers with the service's prompt. The handler runs once, on a
  // global queue, with whether access is granted; another media type is refused.
  static void requestAccessForMediaType_completionHandler(const std::string& mediaType,
                                                          std::function<void(bool)> handler);
};
