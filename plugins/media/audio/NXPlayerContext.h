// One page audio player: the platform player and its item, the page's options and listeners,
// the flags that carry its state (see NXAudio.h), and its now-playing information and remote
// commands when "backgroundControl" is on. Main thread.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "platform/media/AVPlayer.h"
#include "platform/media/MPRemoteCommand.h"
#include "plugins/media/audio/NXPlayerItemInfo.h"

class NXAudio;

class NXPlayerContext : public NSObject {
  OBJC_CLASS(NXPlayerContext, NSObject);
  using Json = nlohmann::ordered_json;

  bool ready = false;
  bool isDiscard = false;
  bool isNeedPlay = false;
  bool playing = false;
  std::int32_t loadError = 0;
  std::string playPath;
  std::string jsCallbackId;
  Ref<AVPlayer> player;
  WeakRef<NXAudio> delegate;
  bool autoplay = false;
  bool loop = false;
  std::int64_t startTime = 0;
  double buffered = 0;
  bool backgroundControl = false;
  bool hasRemoteCommandCenter = false;
  Ref<NXPlayerItemInfo> itemInfo;
  double playbackRate = 1;

  // Event name -> callback id; made on first use.
  std::map<std::string, std::string>& m_listenerList() { return listeners_; }

  // Plays; seeks to `startTime` once; sets the rate 0.1 s later while it still plays.
  void play();
  void setPlaybackRate(double rate);
  // Whether what is loaded reaches at least 3 s before the current time.
  bool isCacheFinish();
  // The plugin observes the current item (four key paths and its end).
  void addPlayerObservers();
  void removePlayerObservers();
  // With an observer (else the delegate): pauses, stops observing and empties the player.
  void removePlayerObservers(const Ref<NSObject>& observer);
  // Pauses and lets go of everything: player, observers, listeners, remote commands and the
  // now-playing information. The table calls it when the context leaves.
  void teardown();

  // Now-playing information and remote commands; nothing while background control is off.
  void setPlayingCenterInfoWithRate(float rate);
  void setPlayingCenterInfoWithRate_delay(long rate, bool delay);
  void setPlayingCenterInfoDelay_newInfo(bool delay, bool newInfo);
  void configRemoteCommandCenterWithPlayerContext();
  void clearPlayingCenterInfo();

  MPRemoteCommandHandlerStatus remoteCommandPlay(const Ref<MPRemoteCommand>& event);
  MPRemoteCommandHandlerStatus remoteCommandPause(const Ref<MPRemoteCommand>& event);
  MPRemoteCommandHandlerStatus remoteCommandNextTrack(const Ref<MPRemoteCommand>& event);
  MPRemoteCommandHandlerStatus remoteCommandPreviousTrack(const Ref<MPRemoteCommand>& event);
  MPRemoteCommandHandlerStatus remoteCommandTogglePlayPause(const Ref<MPRemoteCommand>& event);

 private:
  void publish(Json info);
  void removeRemoteTargets();
  void send(const char* event);

  std::map<std::string, std::string> listeners_;
};
