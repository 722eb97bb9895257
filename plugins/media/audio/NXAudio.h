// The page's audio players and recorders (feature "Audio"). A page creates players under ids
// it chooses and drives them through three actions, each taking [METHOD, ARGUMENTS]:
//   AudioExecMethod:      "Player_METHOD:" (asynchronous; answers only errors, and the
//                         play callback also gets the end of the item)
//   AudioSyncExecMethod:  "Player_Sync_METHOD:" (synchronous; answers the method's JSON text,
//                         nothing for an unknown method)
//   RecorderExecMethod:   "Recorder_METHOD:" (asynchronous)
// METHOD is letters, digits and "_" only; the player and recorder methods are reachable only
// through these actions. Every ARGUMENTS array starts with the player (or recorder) id; a
// call of the wrong shape does nothing.
//
// Events reach the listeners a page adds ("canplay", "play", "waiting", "pause", "stop",
// "ended", "seeking", "seeked", "next", "prev", "error") as kept success results; one event
// name in a row is delivered once per plugin, whatever the player ("lastEvent").
//
// Error codes: -3 no player item for the source, -4 the page path names no file, -5 the path
// does not convert, the media cannot be played or an AMR file cannot be converted, -6 the
// network failed, -99 an unknown player or an unexpected item state.
//
// Main thread: the host's calls, the item's observations and the session's notifications.
#pragma once

#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "host/NXPlugin.h"
#include "platform/foundation/NSNotification.h"
#include "plugins/media/audio/NXPlayerContext.h"
#include "plugins/media/audio/NXRecorderTable.h"

class NXAudio : public NXPlugin {
  OBJC_CLASS(NXAudio, NXPlugin);

  Ref<NSObject> init() override;
  ~NXAudio() override;

  void AudioExecMethod(Ref<NXMethod> method);
  std::string AudioSyncExecMethod(Ref<NXMethod> method);
  void RecorderExecMethod(Ref<NXMethod> method);

  // Player methods: `method->arguments()` is the page's argument array.
  std::string Player_Sync_CreatePlayer(Ref<NXMethod> method);
  void Player_play(Ref<NXMethod> method);
  void Player_pause(Ref<NXMethod> method);
  void Player_resume(Ref<NXMethod> method);
  void Player_stop(Ref<NXMethod> method);
  void Player_close(Ref<NXMethod> method);
  void Player_seekTo(Ref<NXMethod> method);
  void Player_playbackRate(Ref<NXMethod> method);
  void Player_setStyles(Ref<NXMethod> method);
  void Player_setRoute(Ref<NXMethod> method);
  void Player_setSessionCategory(Ref<NXMethod> method);
  void Player_addEventListener(Ref<NXMethod> method);
  void Player_removeEventListener(Ref<NXMethod> method);
  std::string Player_Sync_getDuration(Ref<NXMethod> method);
  std::string Player_Sync_getPosition(Ref<NXMethod> method);
  std::string Player_Sync_getPaused(Ref<NXMethod> method);
  std::string Player_Sync_getBuffered(Ref<NXMethod> method);
  std::string Player_Sync_getVolume(Ref<NXMethod> method);
  std::string Player_Sync_getStyles(Ref<NXMethod> method);

  // Recorder methods: [recorder id, callback id, options], [recorder id], [recorder id]. The
  // recording's page path is answered to the record call's callback id at stop (on the main
  // thread); errors at once: {code 1} the backend is missing or the options cannot be
  // recorded, {code 2} recording is not authorised (also while it runs, when the user refuses
  // the prompt). Options: "filename" (a folder or file page path, default "_doc/"),
  // "samplerate" (default 8000), "format" ("aac", "amr", "mp3", else "wav"), "channels"
  // ("stereo" for two).
  void Recorder_record(Ref<NXMethod> method);
  void Recorder_pause(Ref<NXMethod> method);
  void Recorder_stop(Ref<NXMethod> method);

  // Called by the contexts.
  void sendEventListener_message_playerContext(const std::string& event,
                                               const std::optional<std::string>& message,
                                               const Ref<NXPlayerContext>& context);
  void sendErrorEventListenerWithCode_playerContext(long code, const Ref<NXPlayerContext>& context);
  void playbackFinished(const Ref<NSNotification>& notification);
  void observeValueForKeyPath_ofObject_change_context(const std::string& keyPath,
                                                      const Ref<NSObject>& object,
                                                      const Json& change);
  void setAudioCategory();
  void setRecordCategory();
  void setRecordCategoryWithOption(std::uint64_t options);

  // For tests: the player table and the filter's last event.
  const std::map<std::string, Ref<NXPlayerContext>>& players() const { return m_pPlayerDic; }
  const std::string& lastEventName() const { return lastEvent; }

 private:
  using URLBlock = std::function<void(std::optional<std::string> url)>;

  Ref<NXPlayerContext> contextFor(const Json& arguments, std::size_t minimum) const;
  void getPlayURLWithPlayerContext_handleBlock(const Ref<NXPlayerContext>& context, URLBlock block);
  void installItem(const Ref<NXPlayerContext>& context, const std::string& url);
  void player_seekToTime_onEvent(const Ref<NXPlayerContext>& context, double seconds, bool onEvent);
  void _pausePlayer(const Ref<NXPlayerContext>& context);
  void playIfWanted(const Ref<NXPlayerContext>& context);
  void listenerInterruption();
  void removeListenerInterruption();
  void handleInterruption(const Ref<NSNotification>& notification);
  void audioRouteChangeListenerCallback(const Ref<NSNotification>& notification);
  void closePlayer();
  void removeContext(const std::string& id);
  void dispatch(Ref<NXMethod> method, const char* prefix, bool sync, std::string* answer);
  void recorderError(const std::string& callbackId, long code, const std::string& message) const;
  void answerRecording(const std::shared_ptr<NXRecorderEntry>& entry) const;
  void closeRecorder();

  std::map<std::string, Ref<NXPlayerContext>> m_pPlayerDic;
  std::string catType = "playback";
  bool isListenerInterruption = false;
  std::string lastEvent;
  bool isReadyToPlay = false;
  std::shared_ptr<NXRecorderTable> m_pRecorderDic = std::make_shared<NXRecorderTable>();
};
