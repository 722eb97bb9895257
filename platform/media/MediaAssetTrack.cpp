/*
 * Copies what is needed from an FFmpeg stream into a track object, so the track stays usable after
 * the input is closed. `fromStream` sorts the stream into video, audio or other first, and that
 * type decides which further fields are filled; the rest keep their defaults.
 */
#include "platform/media/MediaAssetTrack.h"

#include "platform/media/FFmpegSupport.h"
#include "platform/objc/ClassBuilder.h"

OBJC_IMPLEMENT(MediaAssetTrack) {
  builder.method<&MediaAssetTrack::trackID>("trackID")
      .method<&MediaAssetTrack::mediaType>("mediaType")
      .method<&MediaAssetTrack::naturalSize>("naturalSize")
      .method<&MediaAssetTrack::preferredTransform>("preferredTransform")
      .method<&MediaAssetTrack::nominalFrameRate>("nominalFrameRate")
      .method<&MediaAssetTrack::estimatedDataRate>("estimatedDataRate");
}

namespace {

MediaType typeOf(const AVStream& stream) {
  if (ffmpeg::isVideoStream(stream)) return MediaType::video;
  // Cover art fails the video test and is not audio either, so it becomes `other`.
  return stream.codecpar->codec_type == AVMEDIA_TYPE_AUDIO ? MediaType::audio : MediaType::other;
}

// The display matrix is QuickTime's: 16.16 fixed point, row vectors, the translation in the
// third row; the same layout a CGAffineTransform is read from on the device.
CGAffineTransform transformOf(const AVStream& stream) {
  const int32_t* matrix = ffmpeg::displayMatrixOf(stream);
  if (matrix == nullptr) return {};
  const auto fixed = [](int32_t value) { return value / 65536.0; };
  // Indices 2, 5 and 8 are the u, v, w column, which an affine transform has no place for. A
  // quarter turn stored as 0, 65536, -65536, 0 in a, b, c, d becomes (0, 1, -1, 0).
  return {fixed(matrix[0]), fixed(matrix[1]), fixed(matrix[3]),
          fixed(matrix[4]), fixed(matrix[6]), fixed(matrix[7])};
}

double durationOf(const AVStream& stream) {
  if (stream.duration == AV_NOPTS_VALUE || stream.duration < 0) return 0;
  // The duration counts in the stream's own time base: 90,000 ticks of 1/30,000 second are 3
  // seconds.
  return static_cast<double>(stream.duration) * av_q2d(stream.time_base);
}

}  // namespace

Ref<MediaAssetTrack> MediaAssetTrack::fromStream(const AVStream& stream) {
  auto track = objc_new<MediaAssetTrack>();
  const AVCodecParameters& codec = *stream.codecpar;
  // Streams without an id of their own report 0; they are numbered from 1 by position, so a
  // track's id is not 0.
  track->trackID_ = stream.id != 0 ? stream.id : stream.index + 1;
  track->type_ = typeOf(stream);
  track->codecName_ = FFmpegLibrary::api().avcodec_get_name(codec.codec_id);
  track->duration_ = durationOf(stream);
  track->estimatedDataRate_ = codec.bit_rate > 0 ? static_cast<float>(codec.bit_rate) : 0.0f;
  if (track->type_ == MediaType::video) {
    track->naturalSize_ = {static_cast<double>(codec.width), static_cast<double>(codec.height)};
    track->preferredTransform_ = transformOf(stream);
    // 30000/1001 becomes about 29.97; the unknown rate {0, 1} becomes 0.
    track->nominalFrameRate_ = static_cast<float>(av_q2d(ffmpeg::frameRateOf(stream)));
  } else if (track->type_ == MediaType::audio) {
    track->sampleRate_ = codec.sample_rate;
    track->channelCount_ = codec.ch_layout.nb_channels;
  }
  return track;
}

std::string MediaAssetTrack::mediaType() const {
  switch (type_) {
    case MediaType::video:
      return "vide";
    case MediaType::audio:
      return "soun";
    default:
      return "other";
  }
}
