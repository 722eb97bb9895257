/*
 * Covers video compression from the page's loosely typed options to the transcoded file. The
 * option table is tested on its own through a static function that needs no application. The other
 * tests issue page calls on a short generated clip, wait for the main run loop to become idle, and
 * then open the output to measure its track. The refusal tests also check that the package is
 * unchanged and that no reserved output name remains.
 */
#include "host/KJPathUtil.h"
#include "platform/foundation/NSRunLoop.h"
#include "platform/media/MediaAsset.h"
#include "plugins/core/zip/NXZip.h"
#include "tests/platform/media/TestClip.h"
#include "tests/plugins/core/zip/ZipFixture.h"

namespace {

using namespace zipfixture;

TEST(NXZipVideoParameters, PageOptionsOfAnyTypeComeDownToTheTable) {
  // The expected values are bit rate, scale and frame rate. A "low" quality holds the requested 60
  // fps and 0.9 down to 25 and 0.3. A fractional rate loses its fraction, 29.97 to 29, and a
  // quality that is no text leaves the defaults. 1e300 lies beyond the range of float and becomes
  // infinity.
  const struct {
    Json options;
    VideoCompressionParameters expected;
  } cases[] = {
      {Json::object(), {1'500'000, 0.8f, 48}},
      {{{"quality", "low"}, {"fps", 60}, {"resolution", 0.9}}, {1'500'000, 0.3f, 25}},
      {{{"quality", "medium"}, {"bitrate", 800'000}}, {800'000, 0.5f, 30}},
      {{{"quality", "High"}, {"fps", 20}, {"resolution", 0.5}}, {1'500'000, 0.5f, 20}},
      {{{"quality", 1}, {"fps", 29.97}}, {1'500'000, 0.8f, 29}},
      // Negative numbers would wrap to enormous unsigned rates; texts are not numbers.
      {{{"bitrate", -5}, {"fps", -1}, {"resolution", "0.5"}}, {1'500'000, 0.8f, 48}},
      {{{"bitrate", "900000"}, {"fps", true}}, {1'500'000, 0.8f, 48}},
      {{{"resolution", 1e300}}, {1'500'000, std::numeric_limits<float>::infinity(), 48}},
      {Json::array({1, 2}), {1'500'000, 0.8f, 48}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(NXZip::videoParameters(c.options), c.expected) << c.options.dump();
  }
}

class NXZipVideoTest : public ::testing::Test {
 protected:
  // app_ has a member initializer and exists before this body runs, so clip() already has a
  // document folder to point into.
  NXZipVideoTest() {
    EXPECT_EQ((TestClip{.width = 160, .height = 120, .fps = 30, .frames = 10}.write(clip())), "");
  }
  fs::path doc() const { return app_.context()->appInfo()->documentPath(); }
  fs::path clip() const { return doc() / "clip.mp4"; }
  Json compress(const Json& options, const std::string& callbackId) {
    app_.call("Zip.compressVideo", Json{options, callbackId});
    // The work continues after the call returns, so the loop has to run dry before the answers are
    // read. The wait is bounded, and running out of it is reported as a failure.
    EXPECT_TRUE(NSRunLoop::main().runUntilIdle(120));
    return app_.results(callbackId);
  }

  TestApp app_{Json{{"Zip", "NXZip"}}};
};

TEST_F(NXZipVideoTest, TranscodesToEvenScaledSizesAtNoMoreThanTheSourceRate) {
  // The default scale of 0.8 gives 160 * 0.8 = 128 and 120 * 0.8 = 96, both even. In the second
  // case 39.6 has to drop to 38, because 39 is odd.
  const struct {
    Json options;
    std::string folder;
    double width, height;
  } cases[] = {
      // 48 frames per second asked of a 30 fps clip: the clip's rate is kept.
      {{{"src", "_doc/clip.mp4"}, {"quality", "high"}}, app_.sandbox().string() + "/tmp", 128, 96},
      // 52.8 by 39.6 rounds down to even sides.
      {{{"src", "_doc/clip.mp4"}, {"resolution", 0.33}, {"filename", "_doc/out/small"}},
       (doc() / "out").string(),
       52,
       38},
  };
  int index = 0;
  for (const auto& c : cases) {
    std::string callbackId = "video" + std::to_string(index++);
    Json results = compress(c.options, callbackId);
    ASSERT_EQ(results.size(), 1u) << c.options.dump();
    ASSERT_EQ(results[0]["status"], 1) << results.dump();
    std::string output = results[0]["message"]["tempFilePath"];
    EXPECT_EQ(fs::path(output).parent_path(), c.folder);
    EXPECT_EQ(results[0]["message"]["size"], fs::file_size(output));
    // Reopened from disk, so size and rate are those of the written track.
    auto asset = MediaAsset::assetWithPath(output);
    ASSERT_NE(asset, nullptr);
    auto video = asset->firstTrack(MediaType::video);
    ASSERT_NE(video, nullptr);
    EXPECT_EQ(video->naturalSize(), CGSizeMake(c.width, c.height)) << c.options.dump();
    EXPECT_NEAR(video->nominalFrameRate(), 30, 0.5);
  }
  // The filename was given without an extension; ".mp4" is added to it.
  EXPECT_TRUE(fs::exists(doc() / "out/small.mp4"));
}

TEST_F(NXZipVideoTest, UnreadableSourcesAndUnwritableOutputsAreRefused) {
  writeText(doc() / "text.mp4", "not a video");
  // A source that cannot be found gives -4, and so do options that are a bare string. text.mp4
  // exists but holds no video, which gives 3. An output inside the package gives 5, even where its
  // folder would first have to be made.
  const struct {
    Json options;
    long code;
  } cases[] = {
      {{{"src", "_doc/missing.mp4"}}, -4},
      {{{"src", 7}}, -4},
      {{{"src", "/etc/hostname"}}, -4},  // outside the sandbox
      {"_doc/clip.mp4", -4},
      {{{"src", "_doc/clip.mp4"}, {"filename", "_www/out.mp4"}}, 5},
      {{{"src", "_doc/clip.mp4"}, {"filename", "_www/new/"}}, 5},
      {{{"src", "_doc/clip.mp4"}, {"filename", "./made/"}}, 5},
      {{{"src", "_doc/text.mp4"}}, 3},
      // Below what the encoder can open: refused before it is opened.
      {{{"src", "_doc/clip.mp4"}, {"bitrate", 1}}, 3},
      {{{"src", "_doc/clip.mp4"}, {"bitrate", 999}, {"filename", "_doc/vout/"}}, 3},
  };
  const fs::path www = app_.context()->appInfo()->wwwPath();
  const auto package = treeOf(www);
  int index = 0;
  for (const auto& c : cases) {
    std::string callbackId = "bad" + std::to_string(index++);
    EXPECT_EQ(errorCode(compress(c.options, callbackId)), c.code) << c.options.dump();
  }
  // Compared once after all cases, so a "new" or "made" folder left by any of them would show.
  EXPECT_EQ(treeOf(www), package);
  // Failed calls give their reserved names back.
  EXPECT_TRUE(fs::is_empty(doc() / "vout"));
  // Outputs without a filename go to this folder, among them the one refused for a bit rate of 1.
  for (const auto& entry : fs::directory_iterator(app_.sandbox() / "tmp")) {
    EXPECT_NE(entry.path().filename().string().rfind("compressVideo_", 0), 0u) << entry.path();
  }
}

}  // namespace
