/*
 * Checks a transcode request, reduces it to settings for the encoder, and runs the work on the
 * calling thread or a global dispatch queue. Both routes clear cancelled_ and go through
 * runSession, which loads FFmpeg before it creates a TranscodeSession. The asynchronous route then
 * returns to the main queue to deliver the result.
 */
#include "platform/media/VideoTranscoder.h"

#include <algorithm>
#include <cmath>

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/NumberCast.h"
#include "platform/media/TranscodeSession.h"
#include "platform/objc/ClassBuilder.h"

OBJC_IMPLEMENT(VideoTranscoder) {
  builder.method<&VideoTranscoder::cancel>("cancel");
}

namespace {

// Even sides, as 4:2:0 chroma needs; fractions are cut, never rounded up.
int evenSide(double requested) {
  if (requested < 2) return 2;
  // Halving before the cut keeps the result even: 719.9 gives 359, then 718.
  return nx_saturate<int>(std::floor(requested / 2)) * 2;
}

MediaFrameRate chooseFrameRate(double requested, MediaFrameRate source) {
  const bool sourceKnown = source.num > 0 && source.den > 0;
  // Asking for 30 from a 30000/1001 source returns that exact fraction, so no extra frames are
  // needed. The cap below applies only to a requested rate, not to this one.
  if (sourceKnown && (requested <= 0 || requested >= source.value())) return source;
  if (requested <= 0) return {30, 1};
  const AVRational rate =
      FFmpegLibrary::api().av_d2q(std::min(requested, VideoTranscoder::kMaxFrameRate), 100'000);
  return {rate.num, rate.den};
}

// FFmpeg loads on the first transcode; without it the transcode fails with a code.
VideoTranscodeResult runSession(const VideoTranscodeOptions& options,
                                const std::atomic<bool>& cancelled) {
  VideoTranscodeResult result;
  std::string missing;
  if (FFmpegLibrary::load(&missing) == nullptr) {
    result.error = {MediaErrorCode::codecUnavailable, missing};
    return result;
  }
  return TranscodeSession(options, cancelled).run();
}

}  // namespace

VideoTranscodePlan VideoTranscoder::plan(const VideoTranscodeOptions& options,
                                         MediaFrameRate sourceFrameRate, MediaError& error) {
  error = {};
  std::string missing;
  if (FFmpegLibrary::load(&missing) == nullptr) {
    error = {MediaErrorCode::codecUnavailable, missing};
    return {};
  }
  // The finite checks are needed because NaN passes the size comparisons. Negative and zero sizes
  // are let through, and evenSide() turns them into 2.
  if (!std::isfinite(options.width) || !std::isfinite(options.height) || options.width > kMaxSide ||
      options.height > kMaxSide) {
    error = {MediaErrorCode::invalidArgument, "the video size is not a usable number"};
    return {};
  }
  if (!std::isfinite(options.bitRate) || options.bitRate < kMinBitRate ||
      options.bitRate > kMaxBitRate) {
    error = {MediaErrorCode::invalidArgument, "the bit rate must be 1000 to 1e9 bits per second"};
    return {};
  }
  if (!std::isfinite(options.frameRate) ||
      (options.frameRate > 0 && options.frameRate < kMinFrameRate)) {
    error = {MediaErrorCode::invalidArgument, "the frame rate must be at least 1 per second"};
    return {};
  }
  return {evenSide(options.width), evenSide(options.height),
          chooseFrameRate(options.frameRate, sourceFrameRate),
          nx_saturate<std::int64_t>(options.bitRate)};
}

VideoTranscodeResult VideoTranscoder::transcode(const VideoTranscodeOptions& options) {
  cancelled_ = false;
  return runSession(options, cancelled_);
}

void VideoTranscoder::transcodeAsync(VideoTranscodeOptions options, Completion completion) {
  // Requires the transcoder to be owned by a shared_ptr already; the captured copy keeps
  // cancelled_ alive for the session that refers to it.
  auto self = std::static_pointer_cast<VideoTranscoder>(shared_from_this());
  // Cleared before dispatching, so a cancel() made right after this call returns is not lost.
  cancelled_ = false;
  dispatch_async(
      dispatch_get_global_queue(DISPATCH_QUEUE_PRIORITY_DEFAULT, 0),
      [self, options = std::move(options), completion = std::move(completion)] {
        auto result = std::make_shared<VideoTranscodeResult>(runSession(options, self->cancelled_));
        dispatch_async(dispatch_get_main_queue(), [self, result, completion] {
          if (completion) completion(*result);
        });
      });
}
