#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

#include "platform/media/MediaError.h"
#include "platform/objc/NSObject.h"

// A frame rate as a fraction, so that rates such as 30000/1001 stay exact.
struct MediaFrameRate {
  int num = 0;
  int den = 1;

  double value() const { return den > 0 ? static_cast<double>(num) / den : 0.0; }
  bool operator==(const MediaFrameRate&) const = default;
};

// What to make: H.264 video and AAC audio in an MP4 file.
struct VideoTranscodeOptions {
  std::string sourcePath;
  std::string outputPath;
  // Video bits per second, kMinBitRate to kMaxBitRate.
  double bitRate = 1'500'000;
  // Frames per second, at least kMinFrameRate; above the source's, or not positive, gives the
  // source's.
  double frameRate = 30;
  // The picture size wanted; each side is rounded down to an even number, at least 2.
  double width = 0;
  double height = 0;
  double audioBitRate = 128'000;
  // The H.264 encoder's speed preset: compression is interactive, so fast by default.
  std::string preset = "veryfast";
};

// The encoder settings that a request comes down to.
struct VideoTranscodePlan {
  int width = 0;
  int height = 0;
  MediaFrameRate frameRate;
  std::int64_t bitRate = 0;

  bool operator==(const VideoTranscodePlan&) const = default;
};

struct VideoTranscodeResult {
  MediaError error;
  std::string outputPath;
  std::int64_t fileSize = 0;
  VideoTranscodePlan plan;
};

// Re-encodes a local video file. The output appears at its path only when complete: it is
// written beside it under a temporary name and renamed, so a failure leaves nothing behind
// and never damages a file already there.
class VideoTranscoder : public NSObject {
  OBJC_CLASS(VideoTranscoder, NSObject);

  using Completion = std::function<void(const VideoTranscodeResult&)>;

  // Largest side accepted, in pixels.
  static constexpr int kMaxSide = 8192;
  // Highest rate given to the encoder when the source does not state its own.
  static constexpr double kMaxFrameRate = 240;
  // The encoder's bounds, checked before it is opened: H.264 counts whole kilobits per second
  // (below one it refuses to open, and leaks as it does), and a rate that rounds to no frames
  // has no time base.
  static constexpr double kMinBitRate = 1'000;
  static constexpr double kMaxBitRate = 1e9;
  static constexpr double kMinFrameRate = 1;

  // Pure: the settings for `options` against a source at `sourceFrameRate` ({0, 1} when the
  // source does not say). Fills `error` for values that cannot be encoded.
  static VideoTranscodePlan plan(const VideoTranscodeOptions& options,
                                 MediaFrameRate sourceFrameRate, MediaError& error);

  // Works on the calling thread until done, failed or cancelled.
  VideoTranscodeResult transcode(const VideoTranscodeOptions& options);
  // Works on a global queue and calls `completion` exactly once, on the main run loop. The
  // transcoder keeps itself alive until then.
  void transcodeAsync(VideoTranscodeOptions options, Completion completion);
  // Stops a transcode in progress at its next packet; it then fails with `cancelled`.
  void cancel() { cancelled_ = true; }

 private:
  std::atomic<bool> cancelled_{false};
};
