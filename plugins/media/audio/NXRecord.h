// The recording backend of the audio module, found by name and reached through
// ZVOrvoRecordProtocol: one platform recorder per instance. Its class methods also answer the
// navigator's record-permission question and set the session's record categories. Main thread.
#pragma once

#include <cstdint>
#include <string>

#include "platform/foundation/NSDictionary.h"
#include "platform/media/AVAudioRecorder.h"
#include "platform/objc/NSBlock.h"

class NXRecord : public NSObject {
  OBJC_CLASS(NXRecord, NSObject);

  std::string getAuthorizationStatus();
  // A new recorder for the file with the settings (see AVAudioRecorder.h); none when it cannot
  // record them. The error holder is not filled: a failed start tells the caller.
  void createWithUrl_settings_error(const std::string& url, Ref<NSDictionary> settings,
                                    Ref<NSObject> error);
  // `block` ("v@?B") gets whether the user allowed recording, on the main thread.
  void requestPermission(Ref<NSBlock> block);
  bool prepareToStart();
  bool start();
  void pause();
  void stop();
  bool isRecording();

  // "authorized", "denied" or "notDetermined".
  static std::string authorizationStatusForRecord();
  static std::string getAudioSessionCategory(bool playAndRecord);
  static void setCategory_withError(bool playAndRecord, Ref<NSObject> error);
  static void setCategory_withOptions_withError(bool playAndRecord, unsigned long options,
                                                Ref<NSObject> error);

  const Ref<AVAudioRecorder>& recorder() const { return pAURecorder; }

 private:
  Ref<AVAudioRecorder> pAURecorder;
};
