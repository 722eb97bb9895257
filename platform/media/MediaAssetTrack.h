#pragma once

#include <cstdint>
#include <string>

#include "platform/media/MediaGeometry.h"
#include "platform/objc/NSObject.h"

struct AVStream;

enum class MediaType { video, audio, other };

// One track of a media file, as probed when its asset was opened; values never change.
class MediaAssetTrack : public NSObject {
  OBJC_CLASS(MediaAssetTrack, NSObject);

  static Ref<MediaAssetTrack> fromStream(const AVStream& stream);

  int trackID() const { return trackID_; }
  MediaType type() const { return type_; }
  // "vide", "soun" or "other", the device's media type names.
  std::string mediaType() const;
  // The codec's short name, e.g. "h264" or "aac".
  std::string codecName() const { return codecName_; }
  // Seconds; 0 when the container does not say.
  double duration() const { return duration_; }
  // Bits per second; 0 when unknown.
  float estimatedDataRate() const { return estimatedDataRate_; }

  // Video: the encoded picture's size, before the preferred transform.
  CGSize naturalSize() const { return naturalSize_; }
  // Video: how the picture is meant to be shown (the container's display matrix).
  CGAffineTransform preferredTransform() const { return preferredTransform_; }
  // Video: frames per second; 0 when unknown.
  float nominalFrameRate() const { return nominalFrameRate_; }

  // Audio.
  int sampleRate() const { return sampleRate_; }
  int channelCount() const { return channelCount_; }

 private:
  int trackID_ = 0;
  MediaType type_ = MediaType::other;
  std::string codecName_;
  double duration_ = 0;
  float estimatedDataRate_ = 0;
  CGSize naturalSize_;
  CGAffineTransform preferredTransform_;
  float nominalFrameRate_ = 0;
  int sampleRate_ = 0;
  int channelCount_ = 0;
};
