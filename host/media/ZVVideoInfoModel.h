#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/graphics/CGGeometry.h"
#include "platform/objc/NSObject.h"

// The host's video information and compression service.
class ZVVideoInfoModel : public NSObject {
  OBJC_CLASS(ZVVideoInfoModel, NSObject);

  // Receives {"tempFilePath": output path, "size": bytes, "width", "height", "fps", "bitrate"}
  // on success, {"code", "message"} (no "tempFilePath") on failure.
  using CompressComplete = std::function<void(const std::optional<nlohmann::ordered_json>&)>;

  // Probes a local video, given as a path or a file URL, on the calling thread. Null when the
  // file is missing or not media, or the URL is not a file URL.
  static Ref<ZVVideoInfoModel> getVideoInfoByPath(const std::string& path);

  // Re-encodes the video at `videoUrl` (a path or a file URL) to H.264 and AAC in MP4 at
  // `outputPath`: `biteRate` bits per second, `frameRate` frames per second (capped at the
  // source's), `videoWidth` by `videoHeight` (each rounded down to an even number, at least 2).
  // Works off the main thread; `compressComplete` runs exactly once, on the main run loop.
  static void
  compressVideoWithVideoUrl_outputPath_withBiteRate_withFrameRate_withVideoWidth_withVideoHeight_compressComplete(
      const std::string& videoUrl, const std::string& outputPath, double biteRate, double frameRate,
      double videoWidth, double videoHeight, CompressComplete compressComplete);
  // The same with the host's defaults: 1.5 Mbit/s, 30 frames per second, and the picture fitted
  // inside 960 by 540 (either way round), never enlarged.
  static void compressVideoWithVideoUrl_outputPath_compressComplete(
      const std::string& videoUrl, const std::string& outputPath,
      CompressComplete compressComplete);

  const std::string& videoPath() const { return videoPath_; }
  // Seconds.
  double duration() const { return duration_; }
  std::int64_t fileSize() const { return fileSize_; }
  // The first video track's stored picture size; zero without video.
  CGSize naturalSize() const { return naturalSize_; }
  CGAffineTransform preferredTransform() const { return preferredTransform_; }
  // How a view must turn to show the picture upright: 0 none, 1 half a turn, 2 a quarter
  // anticlockwise, 3 a quarter clockwise.
  long orientationType() const;
  // Bits per second over the whole file.
  double bitRate() const { return bitRate_; }
  float frameRate() const { return frameRate_; }

 private:
  std::string videoPath_;
  double duration_ = 0;
  std::int64_t fileSize_ = 0;
  CGSize naturalSize_;
  CGAffineTransform preferredTransform_;
  double bitRate_ = 0;
  float frameRate_ = 0;
};
