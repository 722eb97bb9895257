/*
 * Answers what the device is by reading UIDeviceSettings on each call, so a changed setting shows
 * at once. The UIDevice object itself holds only orientation and proximity state, and callers of
 * currentDevice share one object until resetForTesting replaces it. Monitoring has to be on before
 * an injected reading can show or be posted.
 */
#include "platform/uikit/UIDevice.h"

#include "platform/foundation/NSNotificationCenter.h"
#include "platform/uikit/UIDeviceSettings.h"

OBJC_IMPLEMENT(UIDevice) {
  builder.classMethod<&UIDevice::currentDevice>("currentDevice")
      .method<&UIDevice::userInterfaceIdiom>("userInterfaceIdiom")
      .method<&UIDevice::systemName>("systemName")
      .method<&UIDevice::systemVersion>("systemVersion")
      .method<&UIDevice::model>("model")
      .method<&UIDevice::name>("name")
      .method<&UIDevice::orientation>("orientation")
      .method<&UIDevice::isProximityMonitoringEnabled>("isProximityMonitoringEnabled")
      .method<&UIDevice::setProximityMonitoringEnabled>("setProximityMonitoringEnabled:")
      .method<&UIDevice::proximityState>("proximityState");
}

namespace {
Ref<UIDevice>& shared() {
  static Ref<UIDevice> device = objc_new<UIDevice>();
  return device;
}
}  // namespace

Ref<UIDevice> UIDevice::currentDevice() {
  return shared();
}

// A Ref taken earlier still holds the old device with its old state. UIDeviceSettings is not reset
// here.
void UIDevice::resetForTesting() {
  shared() = objc_new<UIDevice>();
}

UIUserInterfaceIdiom UIDevice::userInterfaceIdiom() const {
  return UIDeviceSettings::current().idiom;
}

std::string UIDevice::systemName() const {
  return UIDeviceSettings::current().systemName;
}

std::string UIDevice::systemVersion() const {
  return UIDeviceSettings::current().systemVersion;
}

std::string UIDevice::model() const {
  return UIDeviceSettings::current().model;
}

std::string UIDevice::name() const {
  return UIDeviceSettings::current().name;
}

// Nothing is posted here, even when a reading kept in objectNear_ makes proximityState change with
// the switch.
void UIDevice::setProximityMonitoringEnabled(bool enabled) {
  proximityMonitoring_ = enabled && UIDeviceSettings::current().hasProximitySensor;
}

bool UIDevice::injectProximityState(bool near) {
  const bool before = proximityState();
  // The reading is stored even while monitoring is off. With monitoring on, going from false to
  // true posts; a second true changes nothing and answers false.
  objectNear_ = near;
  if (proximityState() == before || !proximityMonitoring_) return false;
  NSNotificationCenter::defaultCenter().postNotificationName(
      UIDeviceProximityStateDidChangeNotification, shared_from_this());
  return true;
}
