/*
 * Answers the page with proximity readings, once on request or as a stream fed by the device's
 * change notification. Monitoring is a switch of the one shared device, so a file-wide count of
 * running streams decides when it may go off, and the started_ flag keeps a module's share of that
 * count to one at most. Starting registers the observer and raises the count; stopping, a closing
 * frame and destruction give the share back.
 */
#include "plugins/core/NXProximity.h"

#include "host/NXPluginParamHelper.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/objc/ClassBuilder.h"
#include "platform/uikit/UIDevice.h"

OBJC_IMPLEMENT(NXProximity) {
  builder.action<&NXProximity::getCurrentProximity>("getCurrentProximity:")
      .action<&NXProximity::start>("start:")
      .action<&NXProximity::stop>("stop:")
      .method<&NXProximity::proximityChanged>("proximityChanged:")
      .method<&NXProximity::_start>("__start")
      .method<&NXProximity::_stop>("__stop");
}

namespace {
// Streams of every frame's module share the one sensor: monitoring stays on while any runs.
int g_activeStreams = 0;

// With two frames streaming, the first to stop lowers the count from 2 to 1 and the sensor stays
// on; the second brings it to 0 and switches it off.
void switchMonitoringOffUnlessStreaming() {
  if (g_activeStreams == 0) UIDevice::currentDevice()->setProximityMonitoringEnabled(false);
}

std::string callbackIdOf(const Ref<NXMethod>& method) {
  return method == nullptr ? ""
                           : NXPluginParamHelper::getStringValue(method->getArgumentAtIndex(0));
}
}  // namespace

NXProximity::~NXProximity() {
  callBackID_.clear();
  if (!started_) return;
  // Our observer registration dies with us (held weakly); only the sensor needs switching off.
  started_ = false;
  --g_activeStreams;
  switchMonitoringOffUnlessStreaming();
}

long NXProximity::reading() {
  return UIDevice::currentDevice()->proximityState() ? 0 : -1;
}

void NXProximity::getCurrentProximity(Ref<NXMethod> method) {
  std::string callbackId = callbackIdOf(method);
  auto device = UIDevice::currentDevice();
  device->setProximityMonitoringEnabled(true);
  // Enabling does not stick on a device without the sensor, so reading the flag back is the test
  // for support.
  if (!device->isProximityMonitoringEnabled()) return toErrorCallback_withCode(callbackId, -3);
  sendResult(callbackId,
             MVRPluginResult::resultWithStatus_messageAsInt(MVRCommandStatus::OK, reading()));
  switchMonitoringOffUnlessStreaming();
}

// A repeated start only swaps the callback: later changes go to the newer id, and the count is not
// raised again.
void NXProximity::start(Ref<NXMethod> method) {
  callBackID_ = callbackIdOf(method);
  _start();
}

void NXProximity::stop(Ref<NXMethod>) {
  _stop();
}

void NXProximity::_start() {
  if (started_) return;
  auto device = UIDevice::currentDevice();
  device->setProximityMonitoringEnabled(true);
  if (!device->isProximityMonitoringEnabled()) {
    device->setProximityMonitoringEnabled(false);
    toErrorCallback_withCode(callBackID_, -3);
    callBackID_.clear();
    return;
  }
  // The block holds the module weakly, so the registration does not keep it alive.
  WeakRef<NXProximity> weak = std::static_pointer_cast<NXProximity>(self());
  NSNotificationCenter::defaultCenter().addObserver(
      self(), UIDeviceProximityStateDidChangeNotification, nullptr,
      [weak](const Ref<NSNotification>& notification) {
        if (auto strong = weak.lock()) strong->proximityChanged(notification);
      });
  started_ = true;
  ++g_activeStreams;
}

void NXProximity::_stop() {
  if (!started_) return;
  started_ = false;
  --g_activeStreams;
  callBackID_.clear();
  NSNotificationCenter::defaultCenter().removeObserver(
      self(), UIDeviceProximityStateDidChangeNotification, nullptr);
  switchMonitoringOffUnlessStreaming();
}

void NXProximity::proximityChanged(Ref<NSNotification>) {
  auto result = MVRPluginResult::resultWithStatus_messageAsInt(MVRCommandStatus::OK, reading());
  // The stream answers the same callback id at each change, so it has to stay open.
  result->setKeepCallback(true);
  sendResult(callBackID_, result);
}

void NXProximity::onAppFrameWillClose(const Ref<MVRCoreAppFrame>&) {
  _stop();
}
