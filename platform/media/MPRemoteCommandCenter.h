// The system's media controls, shared by the application: play, pause, next track, previous
// track and toggle. `simulateCommand` is the world pressing one. Main thread.
#pragma once

#include <string>

#include "platform/media/MPRemoteCommand.h"

class MPRemoteCommandCenter : public NSObject {
  OBJC_CLASS(MPRemoteCommandCenter, NSObject);

  static Ref<MPRemoteCommandCenter> sharedCommandCenter();
  static void resetForTesting();

  const Ref<MPRemoteCommand>& playCommand() const { return play_; }
  const Ref<MPRemoteCommand>& pauseCommand() const { return pause_; }
  const Ref<MPRemoteCommand>& nextTrackCommand() const { return next_; }
  const Ref<MPRemoteCommand>& previousTrackCommand() const { return previous_; }
  const Ref<MPRemoteCommand>& togglePlayPauseCommand() const { return toggle_; }

  // "play", "pause", "nextTrack", "previousTrack" or "togglePlayPause"; answers false for
  // another word. The command reaches its targets when enabled.
  bool simulateCommand(const std::string& command);

 private:
  Ref<MPRemoteCommand> play_ = objc_new<MPRemoteCommand>("play");
  Ref<MPRemoteCommand> pause_ = objc_new<MPRemoteCommand>("pause");
  Ref<MPRemoteCommand> next_ = objc_new<MPRemoteCommand>("nextTrack");
  Ref<MPRemoteCommand> previous_ = objc_new<MPRemoteCommand>("previousTrack");
  Ref<MPRemoteCommand> toggle_ = objc_new<MPRemoteCommand>("togglePlayPause");
};
