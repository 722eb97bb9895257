#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/media/MediaAssetTrack.h"
#include "platform/media/MediaError.h"
#include "platform/objc/NSObject.h"

// A local media file, probed once when opened: its duration, size on disk and tracks.
// Opening reads the file on the calling thread; call it off the main thread for big files.
class MediaAsset : public NSObject {
  OBJC_CLASS(MediaAsset, NSObject);

  // Null, with `error` filled when given, for a missing file or one that is not media.
  static Ref<MediaAsset> assetWithPath(const std::string& path, MediaError* error = nullptr);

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

 private:
  std::string path_;
  double duration_ = 0;
  std::int64_t fileSize_ = 0;
  double dataRate_ = 0;
  std::vector<Ref<MediaAssetTrack>> tracks_;
};
