/*
 * Answers tracking permission requests from the device settings. A request made while the status
 * is undetermined waits in a process-wide list until answerPendingRequests settles it; otherwise
 * its completion is queued at once. Either way completions run later on the main queue, not inside
 * the request call.
 */
#include "platform/uikit/ATTrackingManager.h"

#include <vector>

#include "platform/foundation/Dispatch.h"
#include "platform/objc/NSBlock.h"
#include "platform/uikit/UIDeviceSettings.h"

OBJC_IMPLEMENT(ATTrackingManager) {
  builder
      .classMethod<&ATTrackingManager::trackingAuthorizationStatus>("trackingAuthorizationStatus")
      .classMethod<&ATTrackingManager::requestTrackingAuthorizationWithBlock>(
          "requestTrackingAuthorizationWithCompletionHandler:");
}

namespace {

struct Requests {
  int count = 0;
  std::vector<ATTrackingManager::Completion> pending;
};

Requests& requests() {
  static Requests state;
  return state;
}

void deliver(ATTrackingManager::Completion completion,
             ATTrackingManagerAuthorizationStatus status) {
  // A null completion is dropped only here, so until then it counts as a pending request.
  if (!completion) return;
  dispatch_async(dispatch_get_main_queue(),
                 [completion = std::move(completion), status] { completion(status); });
}

}  // namespace

ATTrackingManagerAuthorizationStatus ATTrackingManager::trackingAuthorizationStatus() {
  return UIDeviceSettings::current().trackingStatus;
}

void ATTrackingManager::requestTrackingAuthorizationWithCompletionHandler(Completion completion) {
  // Counts every request, answered at once or not; answering does not lower it.
  ++requests().count;
  const ATTrackingManagerAuthorizationStatus status = trackingAuthorizationStatus();
  if (status == ATTrackingManagerAuthorizationStatusNotDetermined) {
    requests().pending.push_back(std::move(completion));
  } else {
    deliver(std::move(completion), status);
  }
}

void ATTrackingManager::requestTrackingAuthorizationWithBlock(const Ref<NSBlock>& completion) {
  requestTrackingAuthorizationWithCompletionHandler(
      [completion](ATTrackingManagerAuthorizationStatus status) {
        objc_callBlock<void>(completion, status);
      });
}

int ATTrackingManager::requestCount() {
  return requests().count;
}

std::size_t ATTrackingManager::pendingRequestCount() {
  return requests().pending.size();
}

std::size_t ATTrackingManager::answerPendingRequests() {
  UIDeviceSettings& settings = UIDeviceSettings::current();
  // Settled before delivery, so a completion that asks again sees the new status.
  settings.trackingStatus = settings.trackingAnswer;
  std::vector<Completion> waiting = std::move(requests().pending);
  requests().pending.clear();
  for (Completion& completion : waiting) deliver(std::move(completion), settings.trackingStatus);
  // Moving the completions out leaves the vector's length alone: with three waiting this returns
  // 3, while pendingRequestCount gives 0.
  return waiting.size();
}

void ATTrackingManager::resetForTesting() {
  requests() = Requests();
}
