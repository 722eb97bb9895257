#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "platform/media/MediaAssetTrack.h"
#include "platform/media/MediaError.h"
#include "platform/media/MediaMetadataItem.h"
#include "platform/objc/NSObject.h"

// A local media file, probed once: its duration, size on disk, tracks and metadata, shaped
// as the device's URL asset. Either open it at once (`assetWithPath`, on the calling thread)
// or make it unloaded (`URLAssetWithPath`) and load it on the media queue.
//
// Metadata: see MediaMetadataItem.h for the formats and common keys the container's tags
// map to.
//
// Transform: a video track's preferred transform is the container's display matrix
// [a b u; c d v; tx ty w] (QuickTime's layout: a, b, c, d, tx, ty in 16.16 fixed point) read
// as CGAffineTransform(a, b, c, d, tx, ty); without a matrix it is the identity. A clip
// recorded on a portrait phone (shown turned a quarter clockwise) stores (0, 1, -1, 0), the
// one a page reads as "right" with width and height swapped; (0, -1, 1, 0) is "left",
// (-1, 0, 0, -1) "down". Natural size is always the stored picture's, before the transform.
class MediaAsset : public NSObject {
  OBJC_CLASS(MediaAsset, NSObject);

  enum class KeyStatus { unknown, loading, loaded, failed };
  using Completion = std::function<void()>;

  // Null, with `error` filled when given, for a missing file or one that is not media.
  static Ref<MediaAsset> assetWithPath(const std::string& path, MediaError* error = nullptr);
  // Not read yet: nothing is known until a load completes.
  static Ref<MediaAsset> URLAssetWithPath(const std::string& path);

  // Probes the file once on the media queue (a global queue) for the keys "duration",
  // "tracks" and "availableMetadataFormats" (all come from one read); `completion` runs
  // there exactly once, after the keys' statuses are final. Any thread.
  void loadValuesAsynchronouslyForKeys_completionHandler(const std::vector<std::string>& keys,
                                                         Completion completion);
  // The state of a key; `error`, when given, receives the load's failure. Unknown keys are
  // failed.
  KeyStatus statusOfValueForKey_error(const std::string& key, MediaError* error = nullptr) const;

  // The values below are read once loaded; before that they are empty.
  const std::string& path() const { return path_; }
  // Seconds.
  double duration() const { return duration_; }
  std::int64_t fileSize() const { return fileSize_; }
  // Bits per second over the whole file; 0 when unknown.
  double dataRate() const { return dataRate_; }
  const std::vector<Ref<MediaAssetTrack>>& tracks() const { return tracks_; }
  std::vector<Ref<MediaAssetTrack>> tracksWithMediaType(MediaType type) const;
  // The first track of that type, or null.
  Ref<MediaAssetTrack> firstTrack(MediaType type) const;

  // Format identifiers holding items (at most one: a container has one tag dictionary).
  std::vector<std::string> availableMetadataFormats() const;
  std::vector<MediaMetadataItem> metadataForFormat(const std::string& format) const;
  // The items that have a common key, of every format.
  std::vector<MediaMetadataItem> commonMetadata() const;

 private:
  // Reads the file; answers the failure, if any.
  MediaError probe();

  mutable std::mutex loadLock_;
  KeyStatus status_ = KeyStatus::unknown;
  MediaError loadError_;
  std::vector<Completion> waiting_;
  std::string metadataFormat_;
  std::vector<MediaMetadataItem> metadata_;
  std::string path_;
  double duration_ = 0;
  std::int64_t fileSize_ = 0;
  double dataRate_ = 0;
  std::vector<Ref<MediaAssetTrack>> tracks_;
};
