/*
 * Compresses short generated clips and inspects both the answer given to the completion and the
 * file that was written. Each compression test passes recorder() as the completion and then calls
 * waitForAnswer(), which runs the loop and returns the stored answer. Success is recognised by a
 * tempFilePath entry, failure by its absence together with a message. The clip's properties are
 * read back through getVideoInfoByPath(), which the orientation test uses on its own.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "host/media/ZVVideoInfoModel.h"
#include "platform/foundation/NSThread.h"
#include "platform/media/MediaAsset.h"
#include "tests/platform/foundation/RunLoopFixture.h"
#include "tests/platform/media/TestClip.h"

namespace {

using Answer = std::optional<nlohmann::ordered_json>;

class ZVVideoInfoModelTest : public RunLoopFixture {
 protected:
  // Runs the loop until the completion has come; answers what it received.
  Answer waitForAnswer(int& calls) {
    EXPECT_TRUE(loop().runUntilIdle(120));
    EXPECT_EQ(calls, 1);
    return answer_;
  }
  // The completion refers to the fixture and to the caller's counter, so the counter must stay in
  // scope until waitForAnswer() has drained the loop. A fresh counter for each case keeps the
  // check for a single call exact.
  ZVVideoInfoModel::CompressComplete recorder(int& calls) {
    return [this, &calls](const Answer& answer) {
      EXPECT_TRUE(NSThread::isMainThread());
      answer_ = answer;
      ++calls;
    };
  }

  TempFolder folder_;
  Answer answer_;
};

TEST_F(ZVVideoInfoModelTest, CompressesToTheGivenRateAndSizeAndAnswersThePathAndSize) {
  // The space in the name matters: the plain path contains it as it is, and the file URL has to be
  // decoded from %20 to reach the same clip.
  const auto source = folder_ / "my clip.mp4";
  ASSERT_EQ((TestClip{.width = 160, .height = 120, .fps = 30, .frames = 30}.write(source)), "");
  // Both cases write to this path, so the second run also has to cope with an output file that
  // already exists.
  const std::string output = folder_ / "small.mp4";
  const struct {
    std::string url;
  } cases[] = {{source.string()}, {"file://" + (folder_ / "my%20clip.mp4").string()}};
  for (const auto& c : cases) {
    int calls = 0;
    ZVVideoInfoModel::
        compressVideoWithVideoUrl_outputPath_withBiteRate_withFrameRate_withVideoWidth_withVideoHeight_compressComplete(
            c.url, output, 300'000, 25, 160 * 0.3f, 120 * 0.3f, recorder(calls));
    // The completion must not run inside the call, even when the work could finish quickly.
    EXPECT_EQ(calls, 0);
    const Answer answer = waitForAnswer(calls);
    ASSERT_TRUE(answer.has_value());
    ASSERT_TRUE(answer->contains("tempFilePath")) << answer->dump();
    EXPECT_EQ((*answer)["tempFilePath"], output);
    EXPECT_EQ((*answer)["size"], std::filesystem::file_size(output));
    // The requested sides are 160 * 0.3 and 120 * 0.3, which give 48 and 36.
    EXPECT_EQ((*answer)["width"], 48);
    EXPECT_EQ((*answer)["height"], 36);

    auto info = ZVVideoInfoModel::getVideoInfoByPath(output);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->naturalSize(), (CGSize{48, 36}));
    EXPECT_NEAR(info->frameRate(), 25, 0.5);
    // Thirty frames at 30 per second last one second; lowering the rate to 25 must drop frames and
    // not stretch the clip.
    EXPECT_NEAR(info->duration(), 1.0, 0.1);
  }
}

TEST_F(ZVVideoInfoModelTest, DefaultCompressionFitsTheBoxWithoutEnlarging) {
  const struct {
    int width, height;
    double expectedWidth, expectedHeight;
  } cases[] = {
      {1280, 720, 960, 540},
      {720, 1280, 540, 960},
      {1000, 500, 960, 480},
      {160, 120, 160, 120},
  };
  // The box is 960 by 540 and turns with the video, so 720 by 1280 becomes 540 by 960. For 1000 by
  // 500 the width is the tighter limit: the factor 0.96 gives 960 by 480. The 160 by 120 clip
  // already fits and keeps its size.
  for (const auto& c : cases) {
    const auto source = folder_ / "source.mp4";
    ASSERT_EQ(
        (TestClip{.width = c.width, .height = c.height, .frames = 3, .audio = false}.write(source)),
        "");
    int calls = 0;
    ZVVideoInfoModel::compressVideoWithVideoUrl_outputPath_compressComplete(
        source, folder_ / "out.mp4", recorder(calls));
    const Answer answer = waitForAnswer(calls);
    ASSERT_TRUE(answer.has_value() && answer->contains("tempFilePath"));
    auto info = ZVVideoInfoModel::getVideoInfoByPath(folder_ / "out.mp4");
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->naturalSize(), (CGSize{c.expectedWidth, c.expectedHeight}))
        << c.width << "x" << c.height;
  }
}

TEST_F(ZVVideoInfoModelTest, FailuresAnswerWithoutATempFilePath) {
  std::ofstream(folder_ / "broken.mp4") << "not a video";
  const struct {
    std::string url;
  } cases[] = {
      {(folder_ / "absent.mp4").string()},
      {(folder_ / "broken.mp4").string()},
      {"http://example.invalid/video.mp4"},
      {"file://remote-host/video.mp4"},
      {""},
  };
  // An absent file, unreadable contents, a web address, a file URL naming another host and an
  // empty string all take the same route: one answer with a message, and no video info for the
  // same address.
  for (const auto& c : cases) {
    int calls = 0;
    ZVVideoInfoModel::
        compressVideoWithVideoUrl_outputPath_withBiteRate_withFrameRate_withVideoWidth_withVideoHeight_compressComplete(
            c.url, folder_ / "out.mp4", 1'500'000, 25, 100, 100, recorder(calls));
    const Answer answer = waitForAnswer(calls);
    ASSERT_TRUE(answer.has_value()) << c.url;
    EXPECT_FALSE(answer->contains("tempFilePath")) << c.url;
    EXPECT_TRUE((*answer)["message"].is_string()) << c.url;
    EXPECT_EQ(ZVVideoInfoModel::getVideoInfoByPath(c.url), nullptr) << c.url;
  }
  // The failures share this output path, so a single check at the end shows that none of them left
  // a file behind.
  EXPECT_FALSE(std::filesystem::exists(folder_ / "out.mp4"));
}

TEST_F(ZVVideoInfoModelTest, OrientationTypeFollowsTheDisplayMatrix) {
  // The matrix entries are 16.16 fixed point, so 1 << 16 stands for 1.0; the last entry of each
  // matrix uses 2.30, where 1.0 is 1 << 30.
  constexpr int32_t one = 1 << 16;
  const struct {
    std::array<int32_t, 9> matrix;
    long orientationType;
  } cases[] = {
      {{one, 0, 0, 0, one, 0, 0, 0, 1 << 30}, 0},
      {{0, one, 0, -one, 0, 0, 120 * one, 0, 1 << 30}, 3},
      {{0, -one, 0, one, 0, 0, 0, 160 * one, 1 << 30}, 2},
      {{-one, 0, 0, 0, -one, 0, 160 * one, 120 * one, 1 << 30}, 1},
  };
  // The identity gives 0, the half turn 1 and the two quarter turns 2 and 3. The translation
  // entries move the turned picture back into the positive range.
  for (const auto& c : cases) {
    const auto path = folder_ / "turned.mp4";
    ASSERT_EQ((TestClip{.frames = 2, .audio = false, .displayMatrix = c.matrix}.write(path)), "");
    auto info = ZVVideoInfoModel::getVideoInfoByPath("file://" + path.string());
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->orientationType(), c.orientationType);
    // The size stays 160 by 120 for the quarter turns too: it is the stored frame size, so a
    // caller has to apply the orientation separately.
    EXPECT_EQ(info->naturalSize(), (CGSize{160, 120}));
    EXPECT_EQ(info->fileSize(), static_cast<int64_t>(std::filesystem::file_size(path)));
  }
}

}  // namespace
