/*
 * Reads the properties of a video file into a model and compresses videos in the background. Both
 * compress methods share one helper: it resolves the URL to a path, transcodes on a global queue
 * and hands a JSON answer to the callback on the main queue. The difference is whether the caller
 * supplies bit rate, frame rate and size or leaves all of them to the defaults.
 */
#include "host/media/ZVVideoInfoModel.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "platform/foundation/ASCIIText.h"
#include "platform/foundation/Dispatch.h"
#include "platform/media/MediaAsset.h"
#include "platform/media/MediaGeometry.h"
#include "platform/media/VideoTranscoder.h"
#include "platform/objc/ClassBuilder.h"

OBJC_IMPLEMENT(ZVVideoInfoModel) {
  builder.classMethod<&ZVVideoInfoModel::getVideoInfoByPath>("getVideoInfoByPath:")
      .method<&ZVVideoInfoModel::videoPath>("videoPath")
      .method<&ZVVideoInfoModel::duration>("duration")
      .method<&ZVVideoInfoModel::naturalSize>("naturalSize")
      .method<&ZVVideoInfoModel::orientationType>("orientationType")
      .method<&ZVVideoInfoModel::bitRate>("bitRate")
      .method<&ZVVideoInfoModel::frameRate>("frameRate");
}

namespace {

constexpr double kDefaultBitRate = 1'500'000;
constexpr double kDefaultFrameRate = 30;
constexpr double kDefaultLongSide = 960;
constexpr double kDefaultShortSide = 540;

std::string percentDecoded(const std::string& text) {
  std::string decoded;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Two characters must follow the percent sign. An incomplete or non-hexadecimal escape is
    // copied as it stands, so "%4" at the end and "%zz" survive.
    const int high =
        i + 2 < text.size() && text[i] == '%' ? ASCIIText::hexDigitValue(text[i + 1]) : -1;
    const int low = high >= 0 ? ASCIIText::hexDigitValue(text[i + 2]) : -1;
    if (low >= 0) {
      decoded += static_cast<char>(high * 16 + low);
      // Skips the two digits; the loop's own step passes the percent sign. Decoded text is not
      // scanned again, so "%2541" becomes "%41".
      i += 2;
    } else {
      decoded += text[i];
    }
  }
  return decoded;
}

// A plain path is used as it is; "file://" URLs (empty or "localhost" host) give their path;
// any other scheme gives the empty path, which no file has.
std::string pathOf(const std::string& url) {
  if (!url.starts_with("file://")) return url.find("://") == std::string::npos ? url : "";
  std::string rest = url.substr(7);
  // Drops the nine letters of the host but keeps the slash that begins the path.
  if (rest.starts_with("localhost/")) rest = rest.substr(9);
  if (rest.empty() || rest[0] != '/') return "";
  return percentDecoded(rest.substr(0, rest.find_first_of("?#")));
}

// The two shapes share no key, so a callback can tell a failure by the presence of "code".
nlohmann::ordered_json answerFor(const VideoTranscodeResult& result) {
  if (result.error) {
    return {{"code", static_cast<int>(result.error.code)}, {"message", result.error.message}};
  }
  return {{"tempFilePath", result.outputPath},    {"size", result.fileSize},
          {"width", result.plan.width},           {"height", result.plan.height},
          {"fps", result.plan.frameRate.value()}, {"bitrate", result.plan.bitRate}};
}

// Fits the picture inside the default box whichever way it stands; never enlarges.
void fitDefaultBox(const std::string& path, VideoTranscodeOptions& options) {
  auto asset = MediaAsset::assetWithPath(path);
  auto video = asset ? asset->firstTrack(MediaType::video) : nullptr;
  if (video == nullptr) return;  // the transcoder reports what is wrong
  const CGSize size = video->naturalSize();
  const double longSide = std::max(size.width, size.height);
  const double shortSide = std::min(size.width, size.height);
  double factor = 1;
  if (longSide > 0 && shortSide > 0) {
    // The stricter side decides: 1600 by 1200 allows 0.6 and 0.45, so it becomes 720 by 540.
    // Comparing long with long and short with short lets 1080 by 1920 become 540 by 960. A size
    // with a zero side skips this and keeps factor 1.
    factor = std::min({1.0, kDefaultLongSide / longSide, kDefaultShortSide / shortSide});
  }
  options.width = size.width * factor;
  options.height = size.height * factor;
}

void compress(const std::string& videoUrl, const std::string& outputPath,
              std::optional<VideoTranscodeOptions> requested,
              ZVVideoInfoModel::CompressComplete complete) {
  dispatch_async(
      dispatch_get_global_queue(DISPATCH_QUEUE_PRIORITY_DEFAULT, 0),
      [videoUrl, outputPath, requested = std::move(requested), complete = std::move(complete)] {
        VideoTranscodeOptions options;
        if (requested) options = *requested;
        // Set after the requested options are copied in, which would otherwise overwrite both
        // paths.
        options.sourcePath = pathOf(videoUrl);
        options.outputPath = outputPath;
        // The defaults apply as a set, only when no options were given; a zero among given options
        // is passed on unchanged.
        if (!requested) {
          options.bitRate = kDefaultBitRate;
          options.frameRate = kDefaultFrameRate;
          fitDefaultBox(options.sourcePath, options);
        }
        // Shared, so that copying the main queue's block does not copy the JSON. The answer is
        // built here, off the main thread, where the transcoding has blocked only this queue's
        // worker.
        auto answer = std::make_shared<const nlohmann::ordered_json>(
            answerFor(objc_new<VideoTranscoder>()->transcode(options)));
        dispatch_async(dispatch_get_main_queue(), [complete, answer] {
          // An empty callback is allowed; the transcoding has still been done and its file written
          // if it succeeded.
          if (complete) complete(*answer);
        });
      });
}

}  // namespace

// Null when no asset can be made from the path. The bit rate is the asset's, not the video track's
// own.
Ref<ZVVideoInfoModel> ZVVideoInfoModel::getVideoInfoByPath(const std::string& path) {
  auto asset = MediaAsset::assetWithPath(pathOf(path));
  if (asset == nullptr) return nullptr;
  auto model = objc_new<ZVVideoInfoModel>();
  model->videoPath_ = asset->path();
  model->duration_ = asset->duration();
  model->fileSize_ = asset->fileSize();
  model->bitRate_ = asset->dataRate();
  // A file without a video track still gives a model, whose size, transform and frame rate keep
  // their initial values.
  if (auto video = asset->firstTrack(MediaType::video)) {
    model->naturalSize_ = video->naturalSize();
    model->preferredTransform_ = video->preferredTransform();
    model->frameRate_ = video->nominalFrameRate();
  }
  return model;
}

long ZVVideoInfoModel::orientationType() const {
  // Rounding to whole quarter turns absorbs small errors in the transform, so 89.9 degrees still
  // counts as one turn.
  const long quarterTurns = std::lround(MediaRotationDegrees(preferredTransform_) / 90.0);
  // The codes match the positions in imageOrientationToString()'s table: a turn of 90 gives 3,
  // "right", and -90 gives 2, "left". Half a turn may come with either sign. Turns outside -2 to 2
  // would be answered as upright.
  switch (quarterTurns) {
    case 1:
      return 3;
    case -1:
      return 2;
    case 2:
    case -2:
      return 1;
    default:
      return 0;
  }
}

void ZVVideoInfoModel::
    compressVideoWithVideoUrl_outputPath_withBiteRate_withFrameRate_withVideoWidth_withVideoHeight_compressComplete(
        const std::string& videoUrl, const std::string& outputPath, double biteRate,
        double frameRate, double videoWidth, double videoHeight,
        CompressComplete compressComplete) {
  // Only the settings are filled in; compress() adds the paths. These sizes do not pass through
  // the default box, so they are not held to 960 by 540.
  VideoTranscodeOptions options;
  options.bitRate = biteRate;
  options.frameRate = frameRate;
  options.width = videoWidth;
  options.height = videoHeight;
  compress(videoUrl, outputPath, options, std::move(compressComplete));
}

void ZVVideoInfoModel::compressVideoWithVideoUrl_outputPath_compressComplete(
    const std::string& videoUrl, const std::string& outputPath, CompressComplete compressComplete) {
  // The missing options make compress() choose the default rates and fit the picture to the
  // default box.
  compress(videoUrl, outputPath, std::nullopt, std::move(compressComplete));
}
