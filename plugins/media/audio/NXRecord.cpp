#include "plugins/media/audio/NXRecord.h"

#include "host/MVRStrings.h"
#include "platform/media/AVAudioSession.h"
#include "platform/objc/ClassBuilder.h"

OBJC_IMPLEMENT(NXRecord) {
  builder.method<&NXRecord::getAuthorizationStatus>("getAuthorizationStatus")
      .method<&NXRecord::createWithUrl_settings_error>("createWithUrl:settings:error:")
      .method<&NXRecord::requestPermission>("requestPermission:")
      .method<&NXRecord::prepareToStart>("prepareToStart")
      .method<&NXRecord::start>("start")
      .method<&NXRecord::pause>("pause")
      .method<&NXRecord::stop>("stop")
      .method<&NXRecord::isRecording>("isRecording")
      .classMethod<&NXRecord::authorizationStatusForRecord>("authorizationStatusForRecord")
      .classMethod<&NXRecord::getAudioSessionCategory>("getAudioSessionCategory:")
      .classMethod<&NXRecord::setCategory_withError>("setCategory:withError:")
      .classMethod<&NXRecord::setCategory_withOptions_withError>(
          "setCategory:withOptions:withError:")
      .adopts("ZVOrvoRecordProtocol");
}

std::string NXRecord::getAuthorizationStatus() {
  return authorizationStatusForRecord();
}

void NXRecord::createWithUrl_settings_error(const std::string& url, Ref<NSDictionary> settings,
                                            Ref<NSObject>) {
  pAURecorder = AVAudioRecorder::initWithURL_settings_error(
      url, settings == nullptr ? nlohmann::ordered_json::object() : settings->json(), nullptr);
}

void NXRecord::requestPermission(Ref<NSBlock> block) {
  AVAudioSession::sharedInstance()->requestRecordPermission(
      [block](bool granted) { objc_callBlock<void>(block, granted); });
}

bool NXRecord::prepareToStart() {
  return pAURecorder != nullptr && pAURecorder->prepareToRecord();
}

bool NXRecord::start() {
  return pAURecorder != nullptr && pAURecorder->record();
}

void NXRecord::pause() {
  if (pAURecorder != nullptr) pAURecorder->pause();
}

void NXRecord::stop() {
  if (pAURecorder != nullptr) pAURecorder->stop();
}

bool NXRecord::isRecording() {
  return pAURecorder != nullptr && pAURecorder->isRecording();
}

std::string NXRecord::authorizationStatusForRecord() {
  switch (AVAudioSession::sharedInstance()->recordPermission()) {
    case AVAudioSessionRecordPermission::denied:
      return g_mvr_string_denied;
    case AVAudioSessionRecordPermission::granted:
      return g_mvr_string_authorized;
    default:
      return g_mvr_string_notDetermined;
  }
}

std::string NXRecord::getAudioSessionCategory(bool playAndRecord) {
  return playAndRecord ? AVAudioSessionCategoryPlayAndRecord : AVAudioSessionCategoryRecord;
}

void NXRecord::setCategory_withError(bool playAndRecord, Ref<NSObject>) {
  AVAudioSession::sharedInstance()->setCategory_error(getAudioSessionCategory(playAndRecord),
                                                      nullptr);
}

void NXRecord::setCategory_withOptions_withError(bool playAndRecord, unsigned long options,
                                                 Ref<NSObject>) {
  AVAudioSession::sharedInstance()->setCategory_withOptions_error(
      getAudioSessionCategory(playAndRecord), options, nullptr);
}
