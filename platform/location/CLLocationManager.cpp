/*
 * Stands between the device's position and each manager's delegate, and decides what may pass. The
 * authorization status is worked out from the permission store and two process-wide flags, and
 * fixes are dropped unless that status allows them. A fix goes through deliverLocation, which
 * tests state and distance, and then sendLocation, which records and sends it. Starting updates or
 * setting a delegate queues the first callback on the main queue with a weak reference, so it
 * arrives after the caller has returned and does not keep the manager alive.
 */
#include "platform/location/CLLocationManager.h"

#include "platform/foundation/DevicePermissions.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/NSArray.h"
#include "platform/foundation/NSError.h"
#include "platform/location/CLDevicePosition.h"
#include "platform/objc/MessageSend.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIDeviceSettings.h"
#include "platform/uikit/UIMessage.h"

OBJC_IMPLEMENT(CLLocationManager) {
  builder.classMethod<&CLLocationManager::authorizationStatus>("authorizationStatus")
      .classMethod<&CLLocationManager::locationServicesEnabled>("locationServicesEnabled")
      .method<&CLLocationManager::authorizationStatusOfManager>("authorizationStatus")
      .method<&CLLocationManager::accuracyAuthorization>("accuracyAuthorization")
      .method<&CLLocationManager::requestWhenInUseAuthorization>("requestWhenInUseAuthorization")
      .method<&CLLocationManager::requestAlwaysAuthorization>("requestAlwaysAuthorization")
      .method<&CLLocationManager::delegate>("delegate")
      .method<&CLLocationManager::setDelegate>("setDelegate:")
      .method<&CLLocationManager::startUpdatingLocation>("startUpdatingLocation")
      .method<&CLLocationManager::stopUpdatingLocation>("stopUpdatingLocation")
      .method<&CLLocationManager::location>("location");
}

namespace {
constexpr const char* kService = "location";
// Below this major version accuracy reads as full and delegates are told through the older
// selector.
constexpr int kReducedAccuracyVersion = 14;

// Whether an always-request was allowed: the permission store knows only "authorized".
bool& alwaysGranted() {
  static bool granted = false;
  return granted;
}

// While the prompt is on screen the state is still not determined, whatever the store has
// already recorded of the answer.
bool& promptPending() {
  static bool pending = false;
  return pending;
}

// Not determined counts as unauthorized, so fixes are held back until the user has answered.
bool isAuthorized(int status) {
  return status == kCLAuthorizationStatusAuthorizedAlways ||
         status == kCLAuthorizationStatusAuthorizedWhenInUse;
}
}  // namespace

Ref<CLLocationManager> CLLocationManager::make() {
  auto manager = objc_new<CLLocationManager>();
  // Puts the manager in the list that request() walks to announce the user's answer.
  CLDevicePosition::current().addManager(manager);
  return manager;
}

int CLLocationManager::authorizationStatus() {
  if (promptPending()) return kCLAuthorizationStatusNotDetermined;
  switch (DevicePermissions::current().status(kService)) {
    case DevicePermissions::Status::restricted:
      return kCLAuthorizationStatusRestricted;
    case DevicePermissions::Status::denied:
      return kCLAuthorizationStatusDenied;
    case DevicePermissions::Status::authorized:
      return alwaysGranted() ? kCLAuthorizationStatusAuthorizedAlways
                             : kCLAuthorizationStatusAuthorizedWhenInUse;
    // A limited grant stays when in use even if the always flag is set; accuracyAuthorization()
    // reports the reduced part.
    case DevicePermissions::Status::limited:
      return kCLAuthorizationStatusAuthorizedWhenInUse;
    // A store status not named above reads as not determined, so a request can still prompt.
    default:
      return kCLAuthorizationStatusNotDetermined;
  }
}

bool CLLocationManager::locationServicesEnabled() {
  return CLDevicePosition::current().servicesEnabled();
}

// Both flags outlive every manager, so one test's answers would reach the next. The permission
// store is left as it is.
void CLLocationManager::resetForTesting() {
  alwaysGranted() = false;
  promptPending() = false;
}

long CLLocationManager::accuracyAuthorization() const {
  const bool limited =
      DevicePermissions::current().status(kService) == DevicePermissions::Status::limited;
  // A limited grant reads as full accuracy on version 13 and as reduced on 14. A denied status
  // also gives full, so this does not tell whether fixes may be read.
  return limited && UIDeviceSettings::current().majorSystemVersion() >= kReducedAccuracyVersion
             ? CLAccuracyAuthorizationReducedAccuracy
             : CLAccuracyAuthorizationFullAccuracy;
}

void CLLocationManager::requestWhenInUseAuthorization() {
  request(false);
}

void CLLocationManager::requestAlwaysAuthorization() {
  request(true);
}

// Only a not-determined state prompts; the user's answer reaches every live manager.
void CLLocationManager::request(bool always) {
  // The status stays not determined while a prompt is open, so the second test is what stops a
  // second prompt.
  if (authorizationStatus() != kCLAuthorizationStatusNotDetermined || promptPending()) return;
  promptPending() = true;
  DevicePermissions::current().request(kService, [always](DevicePermissions::Status answer) {
    // Cleared before the loop, because tellAuthorization() and isAuthorized() read the status,
    // which would otherwise still be not determined. The always flag is set before it for the same
    // reason.
    promptPending() = false;
    if (always && answer == DevicePermissions::Status::authorized) alwaysGranted() = true;
    for (const auto& manager : CLDevicePosition::current().managers()) {
      manager->tellAuthorization();
      // A manager started before the answer had its first fix dropped, so it gets the fix now.
      // Managers that are not updating are skipped inside.
      if (isAuthorized(authorizationStatus())) manager->deliverCurrentOnce();
    }
  });
}

void CLLocationManager::setDelegate(Ref<NSObject> delegate) {
  delegate_ = delegate;
  if (delegate == nullptr) return;
  // The queued block looks the delegate up when it runs, so one that has gone by then is simply
  // not told.
  WeakRef<CLLocationManager> weak = std::static_pointer_cast<CLLocationManager>(self());
  dispatch_async(dispatch_get_main_queue(), [weak] {
    if (auto manager = weak.lock()) manager->tellAuthorization();
  });
}

void CLLocationManager::tellAuthorization() {
  Ref<NSObject> target = delegate_.lock();
  if (target == nullptr) return;
  SEL modern = sel_registerName("locationManagerDidChangeAuthorization:");
  // Both tests are needed: a delegate on version 14 that has only the older method still hears the
  // change there.
  if (UIDeviceSettings::current().majorSystemVersion() >= kReducedAccuracyVersion &&
      target->respondsToSelector(modern)) {
    UIMessage::send(target.get(), "locationManagerDidChangeAuthorization:", {this});
    return;
  }
  objc_msgSend<void>(target, sel_registerName("locationManager:didChangeAuthorizationStatus:"),
                     std::static_pointer_cast<CLLocationManager>(self()), authorizationStatus());
}

void CLLocationManager::startUpdatingLocation() {
  updating_ = true;
  paused_ = false;
  // Forgetting the last fix makes the current one count as new and exempts it from the distance
  // filter, so a restart sends it again.
  lastDelivered_ = nullptr;
  WeakRef<CLLocationManager> weak = std::static_pointer_cast<CLLocationManager>(self());
  dispatch_async(dispatch_get_main_queue(), [weak] {
    auto manager = weak.lock();
    // A stop before this turn cancels the first delivery.
    if (manager == nullptr || !manager->updating_) return;
    const int status = authorizationStatus();
    // Not determined takes the other branch, where deliverLocation() drops the fix without an
    // error; the answer to a request then delivers it.
    if (status == kCLAuthorizationStatusDenied || status == kCLAuthorizationStatusRestricted) {
      manager->deliverError(kCLErrorDenied);
    } else {
      manager->deliverCurrentOnce();
    }
  });
}

// The current fix, unless it already reached this manager since updating started.
void CLLocationManager::deliverCurrentOnce() {
  auto fix = CLDevicePosition::current().location();
  // Compares objects, not coordinates: a new fix at the same place still counts as undelivered.
  if (updating_ && fix != nullptr && fix != lastDelivered_) deliverLocation(fix);
}

void CLLocationManager::stopUpdatingLocation() {
  updating_ = false;
  paused_ = false;
}

void CLLocationManager::startUpdatingHeading() {
  updatingHeading_ = true;
}

void CLLocationManager::stopUpdatingHeading() {
  updatingHeading_ = false;
}

Ref<CLLocation> CLLocationManager::location() const {
  return isAuthorized(authorizationStatus()) ? CLDevicePosition::current().location() : nullptr;
}

// In the background a manager without background permission pauses, telling its delegate once.
bool CLLocationManager::inBackgroundPause() {
  const bool background =
      UIApplication::sharedApplication()->applicationState() == UIApplicationStateBackground;
  // Coming forward or gaining background permission clears the flag, so the next pause is
  // announced again.
  if (!background || allowsBackground_) {
    paused_ = false;
    return false;
  }
  if (!paused_) {
    paused_ = true;
    if (auto target = delegate_.lock())
      UIMessage::send(target.get(), "locationManagerDidPauseLocationUpdates:", {this});
  }
  return true;
}

void CLLocationManager::deliverLocation(const Ref<CLLocation>& location) {
  // inBackgroundPause() stands last because it may notify the delegate: only a fix that passes the
  // other tests can announce a pause.
  if (!updating_ || location == nullptr || !CLDevicePosition::current().servicesEnabled() ||
      !isAuthorized(authorizationStatus()) || inBackgroundPause()) {
    return;
  }
  // With a filter of 100, a fix 60 metres away is dropped and the reference point stays, so a
  // later one 120 metres from that point passes. The default of -1 skips the test.
  if (lastDelivered_ != nullptr && distanceFilter_ > 0 &&
      lastDelivered_->distanceFromLocation(location) < distanceFilter_) {
    return;
  }
  sendLocation(location);
}

void CLLocationManager::sendLocation(const Ref<CLLocation>& location) {
  // Recorded before the delegate is looked up, so a fix counts as delivered even when nobody is
  // listening.
  lastDelivered_ = location;
  Ref<NSObject> target = delegate_.lock();
  if (target == nullptr) return;
  auto locations = NSArray::arrayWithObjects({location});
  UIMessage::send(target.get(), "locationManager:didUpdateLocations:", {this, locations.get()});
}

void CLLocationManager::deliverError(long code) {
  // Authorization is not tested here, since a denial is itself one of the errors to report.
  if (!updating_) return;
  Ref<NSObject> target = delegate_.lock();
  if (target == nullptr) return;
  auto error = NSError::errorWithDomain(
      kCLErrorDomain, code,
      "The operation couldn't be completed. (kCLErrorDomain error " + std::to_string(code) + ".)");
  UIMessage::send(target.get(), "locationManager:didFailWithError:", {this, error.get()});
}

void CLLocationManager::deliverHeading(const Ref<CLHeading>& heading) {
  // Headings have their own flag, so stopping location updates leaves them running.
  if (!updatingHeading_ || heading == nullptr) return;
  if (auto target = delegate_.lock())
    UIMessage::send(target.get(), "locationManager:didUpdateHeading:", {this, heading.get()});
}
