#pragma once

#include <functional>

#include "platform/objc/ClassBuilder.h"

class NSBlock;

using ATTrackingManagerAuthorizationStatus = unsigned long;
inline constexpr ATTrackingManagerAuthorizationStatus
    ATTrackingManagerAuthorizationStatusNotDetermined = 0;
inline constexpr ATTrackingManagerAuthorizationStatus
    ATTrackingManagerAuthorizationStatusRestricted = 1;
inline constexpr ATTrackingManagerAuthorizationStatus ATTrackingManagerAuthorizationStatusDenied =
    2;
inline constexpr ATTrackingManagerAuthorizationStatus
    ATTrackingManagerAuthorizationStatusAuthorized = 3;

// The tracking permission. The status is the device setting "tracking.status"; a request
// while it is not determined waits for the user, whom a test or the application's driver
// plays through answerPendingRequests. Completions run on the main run loop, once each.
class ATTrackingManager : public NSObject {
  OBJC_CLASS(ATTrackingManager, NSObject);

  using Completion = std::function<void(ATTrackingManagerAuthorizationStatus)>;

  static ATTrackingManagerAuthorizationStatus trackingAuthorizationStatus();
  // Already determined: the completion gets the status on a later turn of the main loop.
  static void requestTrackingAuthorizationWithCompletionHandler(Completion completion);
  // The block form for the runtime: a block "v@?Q".
  static void requestTrackingAuthorizationWithBlock(const Ref<NSBlock>& completion);

  // Every request made since the last reset.
  static int requestCount();
  static std::size_t pendingRequestCount();
  // The user answers: the status becomes the "tracking.answer" setting and every waiting
  // completion is queued on the main loop with it. Answers how many were waiting.
  static std::size_t answerPendingRequests();
  static void resetForTesting();
};
