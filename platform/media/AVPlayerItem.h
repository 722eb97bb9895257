// What a player plays: one source (a local file or an http(s) address) and the state of its
// loading, observable by key path on the main thread: "status", "loadedTimeRanges",
// "playbackBufferEmpty", "playbackLikelyToKeepUp", "playbackBufferFull". Nothing loads until
// the item is given to a player; from then on its engine reads ahead on its own thread and the
// item announces each change on the main thread, in that key order.
//
// Errors: a network failure (connection, TLS, time-out, a dropped transfer) is in
// "NSURLErrorDomain", a source that is not playable audio in "AVFoundationErrorDomain".
#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/NSError.h"
#include "platform/media/PlaybackEngine.h"
#include "platform/objc/KeyValueObservers.h"
#include "platform/objc/NSObject.h"

class AVPlayer;
class MediaAsset;

enum class AVPlayerItemStatus { unknown = 0, readyToPlay = 1, failed = 2 };

inline constexpr const char* AVPlayerItemDidPlayToEndTimeNotification =
    "AVPlayerItemDidPlayToEndTimeNotification";
inline constexpr const char* AVFoundationErrorDomain = "AVFoundationErrorDomain";
inline constexpr const char* NSURLErrorDomain = "NSURLErrorDomain";

class AVPlayerItem : public NSObject {
  OBJC_CLASS(AVPlayerItem, NSObject);

  struct TimeRange {
    double start = 0;
    double duration = 0;
  };

  // A local path, a "file://" URL or an http(s) address; null for anything else.
  static Ref<AVPlayerItem> playerItemWithURL(const std::string& url);
  // The asset's file; null when it has none.
  static Ref<AVPlayerItem> playerItemWithAsset(const Ref<MediaAsset>& asset);

  AVPlayerItem() = default;
  explicit AVPlayerItem(std::string location) : location_(std::move(location)) {}

  const std::string& location() const { return location_; }
  AVPlayerItemStatus status() const { return status_; }
  Ref<NSError> error() const { return error_; }
  // Seconds; 0 while unknown.
  double duration() const { return duration_; }
  // Seconds: the player's time for this item (0 before the item has a player).
  double currentTime();
  const std::vector<TimeRange>& loadedTimeRanges() const { return loaded_; }
  bool isPlaybackBufferEmpty() const { return bufferEmpty_; }
  bool isPlaybackLikelyToKeepUp() const { return likelyToKeepUp_; }
  bool isPlaybackBufferFull() const { return bufferFull_; }

  // The change dictionary is {"new": VALUE}: status as its number, loaded ranges as
  // [[start, duration], ...], the buffer states as booleans.
  void addObserver_forKeyPath(const Ref<NSObject>& observer, const std::string& keyPath,
                              KeyValueObservers::Handler handler);
  void removeObserver_forKeyPath(const Ref<NSObject>& observer, const std::string& keyPath);

  // For the player. `attach` starts loading on first use.
  std::shared_ptr<PlaybackEngine> attach(const Ref<AVPlayer>& player);
  void detach(const AVPlayer& player);
  // Main thread: announces what changed since the last announcement.
  void refresh();

 private:
  void publish();

  std::string location_;
  std::shared_ptr<PlaybackEngine> engine_;
  WeakRef<AVPlayer> player_;
  KeyValueObservers observers_;
  AVPlayerItemStatus status_ = AVPlayerItemStatus::unknown;
  Ref<NSError> error_;
  double duration_ = 0;
  std::vector<TimeRange> loaded_;
  bool bufferEmpty_ = true;
  bool likelyToKeepUp_ = false;
  bool bufferFull_ = false;
  bool publishing_ = false;
  bool again_ = false;
};
