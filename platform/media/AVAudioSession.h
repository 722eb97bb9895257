// The application's audio session on the simulated phone: its category and options, whether
// it is active, the system output volume (observable as "outputVolume"), the microphone
// permission (the device's "microphone" service, see DevicePermissions.h) and the output-route
// override that `AudioSessionSetProperty` records. Interruptions and route changes come from
// the simulated world (`simulate...`) and are posted on the main thread as
// AVAudioSessionInterruptionNotification {"AVAudioSessionInterruptionTypeKey": 1 began, 0
// ended} and AVAudioSessionRouteChangeNotification {"AVAudioSessionRouteChangeReasonKey": N}
// with the session as object. Any thread.
//
// The manifest's "device" object may carry "audio": {"outputVolume": 0...1 (default 1)}.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/foundation/NSError.h"
#include "platform/objc/KeyValueObservers.h"
#include "platform/objc/NSObject.h"

inline constexpr const char* AVAudioSessionCategoryAmbient = "AVAudioSessionCategoryAmbient";
inline constexpr const char* AVAudioSessionCategorySoloAmbient =
    "AVAudioSessionCategorySoloAmbient";
inline constexpr const char* AVAudioSessionCategoryPlayback = "AVAudioSessionCategoryPlayback";
inline constexpr const char* AVAudioSessionCategoryRecord = "AVAudioSessionCategoryRecord";
inline constexpr const char* AVAudioSessionCategoryPlayAndRecord =
    "AVAudioSessionCategoryPlayAndRecord";
inline constexpr const char* AVAudioSessionInterruptionNotification =
    "AVAudioSessionInterruptionNotification";
inline constexpr const char* AVAudioSessionRouteChangeNotification =
    "AVAudioSessionRouteChangeNotification";
inline constexpr const char* AVAudioSessionInterruptionTypeKey =
    "AVAudioSessionInterruptionTypeKey";
inline constexpr const char* AVAudioSessionRouteChangeReasonKey =
    "AVAudioSessionRouteChangeReasonKey";

// The route override property and its values, as four-character codes.
inline constexpr std::uint32_t kAudioSessionProperty_OverrideAudioRoute = 0x6F767264;  // 'ovrd'
inline constexpr std::uint32_t kAudioSessionOverrideAudioRoute_None = 0;
inline constexpr std::uint32_t kAudioSessionOverrideAudioRoute_Speaker = 0x73706B72;  // 'spkr'

enum class AVAudioSessionRecordPermission : std::uint32_t {
  undetermined = 0x756E6474,  // 'undt'
  denied = 0x64656E79,        // 'deny'
  granted = 0x67726E74,       // 'grnt'
};

class AVAudioSession : public NSObject {
  OBJC_CLASS(AVAudioSession, NSObject);

  static Ref<AVAudioSession> sharedInstance();
  // Back to launch state: playback-less "SoloAmbient", inactive, volume 1, no override.
  static void resetForTesting();

  // Reads "audio" {"outputVolume"} of the manifest's "device" object; other values are
  // passed over.
  void applyJSON(const nlohmann::ordered_json& device);

  // An unknown category fails with an error, changing nothing.
  bool setCategory_error(const std::string& category, Ref<NSError>* error);
  bool setCategory_withOptions_error(const std::string& category, std::uint64_t options,
                                     Ref<NSError>* error);
  std::string category() const;
  std::uint64_t categoryOptions() const;
  bool setActive_error(bool active, Ref<NSError>* error);
  bool isActive() const;

  float outputVolume() const;
  void addObserver_forKeyPath(const Ref<NSObject>& observer, const std::string& keyPath,
                              KeyValueObservers::Handler handler);
  void removeObserver_forKeyPath(const Ref<NSObject>& observer, const std::string& keyPath);

  AVAudioSessionRecordPermission recordPermission() const;
  // Asks the user when undetermined; `response` runs once, on the main thread.
  void requestRecordPermission(std::function<void(bool granted)> response);

  // The last value set for the route override ('ovrd'); 0 when none.
  std::uint32_t overrideAudioRoute() const;
  void setOverrideAudioRoute(std::uint32_t route);

  // The world's side: the system volume keys, a call or alarm, a headset pulled out.
  void simulateOutputVolume(float volume);
  void simulateInterruption(bool began);
  void simulateRouteChange(long reason);

 private:
  mutable std::mutex mutex_;
  std::string category_ = AVAudioSessionCategorySoloAmbient;
  std::uint64_t options_ = 0;
  bool active_ = false;
  float outputVolume_ = 1;
  std::uint32_t override_ = 0;
  KeyValueObservers observers_;
};

// The C call that sets a session property; only the route override is known. Answers 0, or
// -50 (a parameter error) for an unknown property or a value that is not 4 bytes.
std::int32_t AudioSessionSetProperty(std::uint32_t property, std::uint32_t size, const void* value);
