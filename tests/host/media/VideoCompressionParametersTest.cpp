/*
 * Checks how a quality word, bit rate, frame rate and scale are merged into one set of video
 * parameters, and how a frame size is scaled from them. Both tests are tables that concentrate on
 * defaults and odd input.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "host/media/VideoCompressionParameters.h"

namespace {

TEST(VideoCompressionParametersTest, QualityWordsWinOverScaleAndRate) {
  const struct {
    std::string quality;
    unsigned long bitrate, fps;
    float resolution;
    VideoCompressionParameters expected;
  } cases[] = {
      {"low", 0, 60, 2.0f, {1'500'000, 0.3f, 25}},
      {"medium", 800'000, 0, 0, {800'000, 0.5f, 30}},
      {"high", 0, 10, 0.1f, {1'500'000, 0.8f, 48}},
      {"High", 0, 20, 0.4f, {1'500'000, 0.4f, 20}},
      {"LOW", 0, 0, 0, {1'500'000, 0.8f, 48}},
      {"", 2'000'000, 15, 0.25f, {2'000'000, 0.25f, 15}},
      {"", 0, 0, 0, {1'500'000, 0.8f, 48}},
      {" low", 0, 0, 1.0f, {1'500'000, 1.0f, 48}},
  };
  // The three lowercase words replace scale and frame rate but keep a given bit rate; High or a
  // leading space does not match. Zeros become 1500000, 0.8 and 48.
  for (const auto& c : cases) {
    EXPECT_EQ(VideoCompressionParameters::choose(c.quality, c.bitrate, c.fps, c.resolution),
              c.expected)
        << "'" << c.quality << "'";
  }
}

TEST(VideoCompressionParametersTest, ScaledSizeCutsSidesThenScalesInSinglePrecision) {
  const struct {
    CGSize natural;
    float scale;
    CGSize expected;
  } cases[] = {
      {{1920, 1080}, 0.3f, {1920 * 0.3f, 1080 * 0.3f}},
      {{1920, 1080}, 0.3f, {576, 324}},
      {{1280.9, 720.99}, 0.5f, {640, 360}},
      {{1080, 1920}, 0.8f, {1080 * 0.8f, 1920 * 0.8f}},
      {{0, 0}, 0.8f, {0, 0}},
      {{NAN, 1e300}, 0.5f, {0, INFINITY}},
  };
  // Sides lose their fraction before scaling, so 1280.9 by 720.99 at 0.5 gives 640 by 360. NaN
  // becomes 0, and 1e300 overflows single precision to infinity.
  for (const auto& c : cases) {
    EXPECT_EQ(VideoCompressionParameters::scaledSize(c.natural, c.scale), c.expected)
        << c.natural.width << "x" << c.natural.height << " * " << c.scale;
  }
}

}  // namespace
