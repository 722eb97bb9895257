/*
 * Keeps the state of the shared audio session and announces changes to it. One mutex guards
 * category, options, activity, volume and route override. Volume changes go to key-value
 * observers, while interruptions and route changes are queued to the main thread as notifications.
 * Microphone permission is not stored here but asked of DevicePermissions each time, and the C
 * function at the end is a second way to set the route override.
 */
#include "platform/media/AVAudioSession.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "platform/foundation/DevicePermissions.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/objc/ClassBuilder.h"

OBJC_IMPLEMENT(AVAudioSession) {}

namespace {

constexpr long kParameterError = -50;
constexpr const char* kMicrophone = "microphone";

Ref<AVAudioSession>& shared() {
  // Allocated and never deleted, so the session outlives other static objects at exit. The
  // reference returned lets resetForTesting() put a new session in its place.
  static auto* session = new Ref<AVAudioSession>(objc_new<AVAudioSession>());
  return *session;
}

bool knownCategory(const std::string& category) {
  constexpr std::array known = {AVAudioSessionCategoryAmbient, AVAudioSessionCategorySoloAmbient,
                                AVAudioSessionCategoryPlayback, AVAudioSessionCategoryRecord,
                                AVAudioSessionCategoryPlayAndRecord};
  return std::any_of(known.begin(), known.end(),
                     [&](const char* name) { return category == name; });
}

void postOnMain(const char* name, nlohmann::ordered_json userInfo) {
  // The name is captured as a bare pointer, so callers must pass a string that lives on, such as
  // the constants. shared() is read when the block runs: after a reset, the new session is the
  // notification's object.
  dispatch_async(dispatch_get_main_queue(), [name, userInfo = std::move(userInfo)] {
    NSNotificationCenter::defaultCenter().postNotificationName(name, shared(), userInfo);
  });
}

}  // namespace

Ref<AVAudioSession> AVAudioSession::sharedInstance() {
  return shared();
}

void AVAudioSession::resetForTesting() {
  // A new object also starts without observers. Code still holding the old session keeps that
  // separate object.
  shared() = objc_new<AVAudioSession>();
}

void AVAudioSession::applyJSON(const nlohmann::ordered_json& device) {
  if (!device.is_object() || !device.contains("audio") || !device["audio"].is_object()) return;
  const auto& audio = device["audio"];
  if (audio.contains("outputVolume") && audio["outputVolume"].is_number()) {
    // Goes through the simulated volume change, so 1.5 in the manifest becomes 1 and observers
    // hear of a real change.
    simulateOutputVolume(audio["outputVolume"].get<float>());
  }
}

bool AVAudioSession::setCategory_error(const std::string& category, Ref<NSError>* error) {
  // Passing 0 clears options that an earlier call may have set.
  return setCategory_withOptions_error(category, 0, error);
}

bool AVAudioSession::setCategory_withOptions_error(const std::string& category,
                                                   std::uint64_t options, Ref<NSError>* error) {
  if (!knownCategory(category)) {
    if (error != nullptr) {
      *error = NSError::errorWithDomain("NSOSStatusErrorDomain", kParameterError,
                                        "unknown audio session category: " + category);
    }
    return false;
  }
  // Category and options change under one lock, so no other thread can set one of them in between.
  std::lock_guard lock(mutex_);
  category_ = category;
  options_ = options;
  return true;
}

std::string AVAudioSession::category() const {
  std::lock_guard lock(mutex_);
  return category_;
}

std::uint64_t AVAudioSession::categoryOptions() const {
  std::lock_guard lock(mutex_);
  return options_;
}

// Activation cannot fail here, so the error argument is left untouched.
bool AVAudioSession::setActive_error(bool active, Ref<NSError>*) {
  std::lock_guard lock(mutex_);
  active_ = active;
  return true;
}

bool AVAudioSession::isActive() const {
  std::lock_guard lock(mutex_);
  return active_;
}

float AVAudioSession::outputVolume() const {
  std::lock_guard lock(mutex_);
  return outputVolume_;
}

void AVAudioSession::addObserver_forKeyPath(const Ref<NSObject>& observer,
                                            const std::string& keyPath,
                                            KeyValueObservers::Handler handler) {
  observers_.add(observer, keyPath, std::move(handler));
}

void AVAudioSession::removeObserver_forKeyPath(const Ref<NSObject>& observer,
                                               const std::string& keyPath) {
  observers_.remove(observer, keyPath);
}

AVAudioSessionRecordPermission AVAudioSession::recordPermission() const {
  switch (DevicePermissions::current().status(kMicrophone)) {
    case DevicePermissions::Status::authorized:
      return AVAudioSessionRecordPermission::granted;
    case DevicePermissions::Status::notDetermined:
      return AVAudioSessionRecordPermission::undetermined;
    // Whatever else the device reports reads as denied, so an unlisted status is never taken for
    // permission.
    default:
      return AVAudioSessionRecordPermission::denied;
  }
}

void AVAudioSession::requestRecordPermission(std::function<void(bool)> response) {
  DevicePermissions::current().request(
      kMicrophone, [response = std::move(response)](DevicePermissions::Status status) {
        // Only authorized answers true. An empty response is allowed; the request is made all the
        // same.
        if (response) response(status == DevicePermissions::Status::authorized);
      });
}

std::uint32_t AVAudioSession::overrideAudioRoute() const {
  std::lock_guard lock(mutex_);
  return override_;
}

void AVAudioSession::setOverrideAudioRoute(std::uint32_t route) {
  std::lock_guard lock(mutex_);
  override_ = route;
}

void AVAudioSession::simulateOutputVolume(float volume) {
  const float clamped = std::clamp(volume, 0.0F, 1.0F);
  {
    std::lock_guard lock(mutex_);
    // Compared after clamping, so asking for 1.2 at full volume is no change and observers stay
    // silent.
    if (outputVolume_ == clamped) return;
    outputVolume_ = clamped;
  }
  // Called with the lock released: the mutex is not recursive, and a handler run from here that
  // reads outputVolume() would otherwise deadlock.
  observers_.didChange(self(), "outputVolume", clamped);
}

void AVAudioSession::simulateInterruption(bool began) {
  postOnMain(AVAudioSessionInterruptionNotification,
             {{AVAudioSessionInterruptionTypeKey, began ? 1 : 0}});
}

void AVAudioSession::simulateRouteChange(long reason) {
  postOnMain(AVAudioSessionRouteChangeNotification, {{AVAudioSessionRouteChangeReasonKey, reason}});
}

std::int32_t AudioSessionSetProperty(std::uint32_t property, std::uint32_t size,
                                     const void* value) {
  // The exact size check ensures the copy below reads four bytes the caller says are there.
  if (property != kAudioSessionProperty_OverrideAudioRoute || size != sizeof(std::uint32_t) ||
      value == nullptr) {
    return kParameterError;
  }
  std::uint32_t route = 0;
  // Copied bytewise because an untyped pointer promises no alignment for a 32-bit read.
  std::memcpy(&route, value, sizeof route);
  AVAudioSession::sharedInstance()->setOverrideAudioRoute(route);
  return 0;
}
