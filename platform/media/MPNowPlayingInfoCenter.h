// What the lock screen and the control centre show about the sound playing now: one dictionary
// for the whole application, keyed by the constants' own names. Any thread.
#pragma once

#include <mutex>

#include <nlohmann/json.hpp>

#include "platform/objc/NSObject.h"

inline constexpr const char* MPMediaItemPropertyTitle = "MPMediaItemPropertyTitle";
inline constexpr const char* MPMediaItemPropertyAlbumTitle = "MPMediaItemPropertyAlbumTitle";
inline constexpr const char* MPMediaItemPropertyArtist = "MPMediaItemPropertyArtist";
inline constexpr const char* MPMediaItemPropertyArtwork = "MPMediaItemPropertyArtwork";
inline constexpr const char* MPMediaItemPropertyPlaybackDuration =
    "MPMediaItemPropertyPlaybackDuration";
inline constexpr const char* MPNowPlayingInfoPropertyElapsedPlaybackTime =
    "MPNowPlayingInfoPropertyElapsedPlaybackTime";
inline constexpr const char* MPNowPlayingInfoPropertyPlaybackRate =
    "MPNowPlayingInfoPropertyPlaybackRate";

class MPNowPlayingInfoCenter : public NSObject {
  OBJC_CLASS(MPNowPlayingInfoCenter, NSObject);

  static Ref<MPNowPlayingInfoCenter> defaultCenter();

  // Null when nothing is published.
  nlohmann::ordered_json nowPlayingInfo() const;
  // Null (or anything but an object) clears it.
  void setNowPlayingInfo(nlohmann::ordered_json info);

 private:
  mutable std::mutex mutex_;
  nlohmann::ordered_json info_;
};
