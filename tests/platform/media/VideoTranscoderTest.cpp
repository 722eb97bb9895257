/*
 * Checks a video transcoder in two steps: first the pure planning of size and rates, then real
 * runs on small generated clips. The plan tests call VideoTranscoder::plan with bare numbers and
 * touch no files. The others write a source clip into a folder of their own, transcode it directly
 * or through transcodeAsync with the main loop, and read the result back with MediaAsset. Failing
 * runs must report a code and leave an earlier output file as it was.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>

#include "platform/foundation/NSThread.h"
#include "platform/media/MediaAsset.h"
#include "platform/media/VideoTranscoder.h"
#include "tests/platform/foundation/RunLoopFixture.h"
#include "tests/platform/media/TestClip.h"

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

VideoTranscodeOptions sized(double width, double height, double frameRate, double bitRate) {
  VideoTranscodeOptions options;
  options.width = width;
  options.height = height;
  options.frameRate = frameRate;
  options.bitRate = bitRate;
  return options;
}

TEST(VideoTranscoderPlanTest, SizesAreEvenAtLeastTwoAndRatesCappedAtTheSource) {
  // Sizes are cut to whole numbers, lowered to even ones and raised to at least 2: 575.9 becomes
  // 575 and then 574, while 1.9, 0 and -8 all become 2. A frame rate of 0 asks for the source's
  // own. A source of {0, 1} has no known rate, so 48 stays 48, 0 becomes 30 and 1e300 stops at
  // 240. Fractions stay exact, as 12.5 does in 25/2.
  const struct {
    double width, height, frameRate, bitRate;
    MediaFrameRate source;
    VideoTranscodePlan expected;
  } cases[] = {
      {576, 324, 25, 1'500'000, {30, 1}, {576, 324, {25, 1}, 1'500'000}},
      {575.9f, 323.5, 25, 1'500'000, {30, 1}, {574, 322, {25, 1}, 1'500'000}},
      {1535, 863.9, 48, 2e6, {30, 1}, {1534, 862, {30, 1}, 2'000'000}},
      {3, 1.9, 30, 1e5, {30000, 1001}, {2, 2, {30000, 1001}, 100'000}},
      {0, -8, 0, 1e5, {24, 1}, {2, 2, {24, 1}, 100'000}},
      {100, 100, 48, 1e5, {0, 1}, {100, 100, {48, 1}, 100'000}},
      {100, 100, 0, 1e5, {0, 1}, {100, 100, {30, 1}, 100'000}},
      {100, 100, 1e300, 1e5, {0, 1}, {100, 100, {240, 1}, 100'000}},
      {100, 100, 12.5, 1e5, {30, 1}, {100, 100, {25, 2}, 100'000}},
      {8192, 8192, 60, 1e5, {60, 1}, {8192, 8192, {60, 1}, 100'000}},
  };
  for (const auto& c : cases) {
    const VideoTranscodeOptions options = sized(c.width, c.height, c.frameRate, c.bitRate);
    MediaError error;
    EXPECT_EQ(VideoTranscoder::plan(options, c.source, error), c.expected)
        << c.width << "x" << c.height << " @" << c.frameRate;
    EXPECT_FALSE(error) << error.message;
  }
}

TEST(VideoTranscoderPlanTest, UnusableNumbersAreInvalidArguments) {
  // The cases sit on both sides of the limits: 8193 is one more than the largest size accepted
  // above, and 999 and 1.1e9 are bit rates too low and too high. A frame rate of 0.5 is refused
  // although 0 is accepted as a request for the source's rate. NaN needs cases of its own because
  // every ordered comparison with it is false.
  const struct {
    double width, height, frameRate, bitRate;
  } cases[] = {
      {kNaN, 100, 30, 1e6}, {100, INFINITY, 30, 1e6}, {8193, 100, 30, 1e6},  {100, 100, kNaN, 1e6},
      {100, 100, 30, 0},    {100, 100, 30, -1},       {100, 100, 30, kNaN},  {100, 100, 30, 1},
      {100, 100, 30, 999},  {100, 100, 30, 1.1e9},    {100, 100, 1e-9, 1e6}, {100, 100, 0.5, 1e6},
  };
  for (const auto& c : cases) {
    const VideoTranscodeOptions options = sized(c.width, c.height, c.frameRate, c.bitRate);
    MediaError error;
    // The returned plan is ignored here; only the error tells whether the numbers were accepted.
    VideoTranscoder::plan(options, {30, 1}, error);
    EXPECT_EQ(error.code, MediaErrorCode::invalidArgument)
        << c.width << "x" << c.height << " @" << c.frameRate << " " << c.bitRate;
  }
}

class VideoTranscoderTest : public RunLoopFixture {
 protected:
  void SetUp() override {
    RunLoopFixture::SetUp();
    source_ = folder_ / "source.mp4";
    // One second of picture and sound. A test that needs another source writes over this file.
    ASSERT_EQ((TestClip{.width = 160, .height = 120, .fps = 30, .frames = 30}.write(source_)), "");
  }

  // A low bit rate and the fastest preset keep the runs short. The plan may still change the size
  // and rate given here, as the tests expect.
  VideoTranscodeOptions options(double width, double height, double fps) const {
    VideoTranscodeOptions options;
    options.sourcePath = source_;
    options.outputPath = folder_ / "out.mp4";
    options.bitRate = 200'000;
    options.frameRate = fps;
    options.width = width;
    options.height = height;
    options.preset = "ultrafast";
    return options;
  }

  TempFolder folder_;
  std::filesystem::path source_;
};

TEST_F(VideoTranscoderTest, WritesH264AndAacAtTheAskedSizeAndRate) {
  // 87.9 x 65.3 is lowered to 86 x 64, and 60 fps is capped at the source's 30.
  const struct {
    double width, height, fps;
    int expectedWidth, expectedHeight;
    float expectedFps;
  } cases[] = {
      {87.9, 65.3, 25, 86, 64, 25},
      {160, 120, 60, 160, 120, 30},
  };
  // Both turns write to the same path, so the second also shows that an existing output is
  // replaced.
  for (const auto& c : cases) {
    auto transcoder = objc_new<VideoTranscoder>();
    const VideoTranscodeResult result = transcoder->transcode(options(c.width, c.height, c.fps));
    ASSERT_FALSE(result.error) << result.error.message;
    EXPECT_EQ(result.outputPath, folder_ / "out.mp4");
    EXPECT_EQ(result.fileSize,
              static_cast<int64_t>(std::filesystem::file_size(folder_ / "out.mp4")));
    // The name with .partial belongs to a run in progress and must be gone once the run has
    // succeeded.
    EXPECT_FALSE(std::filesystem::exists(folder_ / "out.mp4.partial"));

    auto asset = MediaAsset::assetWithPath(result.outputPath);
    ASSERT_NE(asset, nullptr);
    // The tolerance covers sound that ends on a whole AAC frame: 44 frames of 1024 samples last
    // about 1.02 s.
    EXPECT_NEAR(asset->duration(), 1.0, 0.1);
    auto video = asset->firstTrack(MediaType::video);
    auto audio = asset->firstTrack(MediaType::audio);
    ASSERT_NE(video, nullptr);
    ASSERT_NE(audio, nullptr);
    EXPECT_EQ(video->codecName(), "h264");
    EXPECT_EQ(video->naturalSize(), (CGSize{double(c.expectedWidth), double(c.expectedHeight)}));
    EXPECT_NEAR(video->nominalFrameRate(), c.expectedFps, 0.5);
    EXPECT_EQ(audio->codecName(), "aac");
    EXPECT_EQ(audio->sampleRate(), 44100);
    EXPECT_EQ(audio->channelCount(), 2);
  }
}

TEST_F(VideoTranscoderTest, KeepsTheDisplayMatrixOfARotatedSource) {
  // A turn by 180 degrees: -65536 is -1 in 16.16 fixed point, the shift is 160 by 120, and the
  // last number is 1 in 2.30 fixed point.
  const std::array<int32_t, 9> halfTurn = {-65536, 0,         0,         0,      -65536,
                                           0,      160 << 16, 120 << 16, 1 << 30};
  ASSERT_EQ((TestClip{.frames = 10, .audio = false, .displayMatrix = halfTurn}.write(source_)), "");

  auto transcoder = objc_new<VideoTranscoder>();
  const VideoTranscodeResult result = transcoder->transcode(options(80, 60, 30));
  ASSERT_FALSE(result.error) << result.error.message;

  auto asset = MediaAsset::assetWithPath(result.outputPath);
  ASSERT_NE(asset, nullptr);
  // A source without sound is no error; the result simply has no audio track.
  EXPECT_EQ(asset->firstTrack(MediaType::audio), nullptr);
  auto video = asset->firstTrack(MediaType::video);
  ASSERT_NE(video, nullptr);
  EXPECT_EQ(video->naturalSize(), (CGSize{80, 60}));
  // The picture shrinks to 80x60, yet the shift remains 160 by 120: the matrix is carried over and
  // not scaled.
  EXPECT_EQ(video->preferredTransform(), (CGAffineTransform{-1, 0, 0, -1, 160, 120}));
}

TEST_F(VideoTranscoderTest, CompletesOnTheMainLoopAfterWorkingOffIt) {
  auto transcoder = objc_new<VideoTranscoder>();
  int calls = 0;
  VideoTranscodeResult received;
  // The callback writes to locals by reference, so the loop has to be drained before this test
  // returns.
  transcoder->transcodeAsync(options(80, 60, 15), [&](const VideoTranscodeResult& result) {
    EXPECT_TRUE(NSThread::isMainThread());
    received = result;
    ++calls;
  });
  // Nothing may be reported from inside the call itself; the result arrives only when the loop
  // runs.
  EXPECT_EQ(calls, 0);
  ASSERT_TRUE(loop().runUntilIdle(120));
  ASSERT_EQ(calls, 1);
  ASSERT_FALSE(received.error) << received.error.message;
  EXPECT_EQ(received.plan, (VideoTranscodePlan{80, 60, {15, 1}, 200'000}));
  EXPECT_TRUE(std::filesystem::exists(received.outputPath));
}

TEST_F(VideoTranscoderTest, BadSourcesAndTargetsFailAndLeaveNoFileBehind) {
  // This source can be opened but is no movie, which separates unreadable from fileNotFound.
  std::ofstream(folder_ / "noise.mp4") << std::string(4096, '\x11');
  const auto audioOnly = folder_ / "audio.m4a";
  ASSERT_EQ((TestClip{.frames = 5, .video = false}.write(audioOnly)), "");
  const struct {
    std::string source;
    std::string output;
    MediaErrorCode code;
  } cases[] = {
      {(folder_ / "absent.mp4").string(), (folder_ / "out.mp4").string(),
       MediaErrorCode::fileNotFound},
      {(folder_ / "noise.mp4").string(), (folder_ / "out.mp4").string(),
       MediaErrorCode::unreadable},
      {audioOnly.string(), (folder_ / "out.mp4").string(), MediaErrorCode::noVideoTrack},
      {source_.string(), (folder_ / "no-such-folder" / "out.mp4").string(),
       MediaErrorCode::transcodeFailed},
      {source_.string(), "", MediaErrorCode::invalidArgument},
  };
  // Stands for an earlier result. Four of the cases aim at this path or at none, and each fails,
  // so the text must survive them all.
  std::ofstream(folder_ / "out.mp4") << "keep me";
  for (const auto& c : cases) {
    auto transcoder = objc_new<VideoTranscoder>();
    int calls = 0;
    auto request = options(80, 60, 25);
    request.sourcePath = c.source;
    request.outputPath = c.output;
    transcoder->transcodeAsync(request, [&](const VideoTranscodeResult& result) {
      // The code, the message and the empty output path are checked together, because a caller may
      // look at any one of them to detect failure.
      EXPECT_EQ(result.error.code, c.code) << c.source << " -> " << c.output;
      EXPECT_FALSE(result.error.message.empty());
      EXPECT_TRUE(result.outputPath.empty());
      ++calls;
    });
    // Drained inside the loop body, since the callback refers to calls and c of this turn.
    ASSERT_TRUE(loop().runUntilIdle(60));
    EXPECT_EQ(calls, 1);
  }
  std::ifstream kept(folder_ / "out.mp4");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "keep me");
  EXPECT_FALSE(std::filesystem::exists(folder_ / "out.mp4.partial"));
}

}  // namespace
