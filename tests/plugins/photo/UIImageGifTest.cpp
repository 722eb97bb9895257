/*
 * Checks how GIF data becomes an animated image: which frames are kept, how long they last and
 * when a still or nothing comes back instead. The GIFs are built in memory with libvips, each
 * frame in its own grey, so a kept frame can be traced to its place in the source. The frame
 * budget and the pixel cap are shared by the whole process, so the fixture restores both after
 * each test.
 */
#include "plugins/photo/picker/UIImageGif.h"

#include <gtest/gtest.h>

#include "platform/uikit/UIScreen.h"
#include "plugins/photo/picker/ZVTZImagePickerConfig.h"
#include "tests/support/ImageFixtures.h"

namespace {

// A GIF of `frames` frames of width x height, each shown `delayMs`, frame i in grey i % 256.
ImageBytes gif(int frames, int width = 4, int height = 4, int delayMs = 50) {
  ImageCodec::start();
  std::vector<std::uint8_t> rgb(static_cast<std::size_t>(width) * height * frames * 3);
  for (int f = 0; f < frames; ++f) {
    const auto grey = static_cast<std::uint8_t>(f % 256);
    std::fill(rgb.begin() + static_cast<long>(f) * width * height * 3,
              rgb.begin() + static_cast<long>(f + 1) * width * height * 3, grey);
  }
  // The frames lie below one another in a single tall image: 600 frames of 4 rows make 2400 rows.
  VipsImageRef image = ImageCodec::adopt(vips_image_new_from_memory_copy(
      rgb.data(), rgb.size(), width, height * frames, 3, VIPS_FORMAT_UCHAR));
  VipsImage* copy = nullptr;
  // The metadata is set on a copy, since libvips images may be shared and should not be changed in
  // place.
  vips_copy(image.get(), &copy, nullptr);
  VipsImageRef tagged = ImageCodec::adopt(copy);
  // Without the page height the saver would take the tall image for one frame.
  vips_image_set_int(tagged.get(), "page-height", height);
  std::vector<int> delays(static_cast<std::size_t>(frames), delayMs);
  vips_image_set_array_int(tagged.get(), "delay", delays.data(), frames);
  return fixtures::encoded(tagged, ".gif");
}

class UIImageGifTest : public ::testing::Test {
 protected:
  void TearDown() override {
    ZVTZImagePickerConfig::sharedInstance()->gifPreviewMaxImagesCount = 200;
    ImageCodec::setPixelCap(ImageCodec::kDefaultPixelCap);
  }
};

TEST_F(UIImageGifTest, StepsAndDelays) {
  // The step is the frame count over the budget, to the nearest whole number: 250/200 = 1.25 gives
  // 1 and 300/200 = 1.5 gives 2. It is at least 1, also when the budget is 0.
  const std::tuple<unsigned long, unsigned long, unsigned long> steps[] = {
      {600, 200, 3}, {250, 200, 1}, {1000, 200, 5}, {300, 200, 2}, {100, 0, 1}, {99, 200, 1}};
  for (const auto& [count, budget, step] : steps) {
    EXPECT_EQ(UIImageGif::frameStep(count, budget), step) << count << "/" << budget;
  }
  // Delays are in milliseconds and results in seconds. 10 and 0 are replaced by 0.1 s, as is the
  // missing entry at index 3, while 50 is kept.
  const std::vector<int> delays{10, 50, 0};
  EXPECT_FLOAT_EQ(UIImageGif::sd_frameDurationAtIndex_source(0, delays), 0.1f);
  EXPECT_FLOAT_EQ(UIImageGif::sd_frameDurationAtIndex_source(1, delays), 0.05f);
  EXPECT_FLOAT_EQ(UIImageGif::sd_frameDurationAtIndex_source(2, delays), 0.1f);
  EXPECT_FLOAT_EQ(UIImageGif::sd_frameDurationAtIndex_source(3, delays), 0.1f);
}

TEST_F(UIImageGifTest, LongGifsAreSampledAndTheirDelaysCountedUpToThreeTimes) {
  struct Case {
    int frames;
    std::size_t kept;
    double duration;
  };
  // 600 frames at step 3 keep 200 and last 30 s, as long as the source. 1000 frames at step 5 also
  // keep 200, but the delay is multiplied by 3 at most, so 50 s become 30 s. 250 frames have step
  // 1 and are all kept, above the budget of 200.
  const Case cases[] = {
      {600, 200, 200 * 0.05 * 3}, {250, 250, 250 * 0.05}, {1000, 200, 200 * 0.05 * 3}};
  for (const Case& c : cases) {
    auto image = UIImageGif::sd_tz_animatedGIFWithData(gif(c.frames));
    ASSERT_NE(image, nullptr) << c.frames;
    EXPECT_EQ(image->images().size(), c.kept) << c.frames;
    EXPECT_NEAR(image->duration(), c.duration, 1e-3) << c.frames;
  }
  auto sampled = UIImageGif::sd_tz_animatedGIFWithData(gif(600));
  // Frames 0, 3, 6...: the second kept frame is grey 3.
  EXPECT_TRUE(
      fixtures::near(fixtures::pixelAt(sampled->images()[1]->pixels(), 1, 1), {3, 3, 3}, 2));
}

TEST_F(UIImageGifTest, StillsForOneFrameOtherFormatsAndHugeCanvases) {
  EXPECT_EQ(UIImageGif::sd_tz_animatedGIFWithData(std::nullopt), nullptr);
  EXPECT_EQ(UIImageGif::sd_tz_animatedGIFWithData(ImageBytes{'G', 'I', 'F'}), nullptr);
  auto single = UIImageGif::sd_tz_animatedGIFWithData(gif(1));
  ASSERT_NE(single, nullptr);
  EXPECT_TRUE(single->images().empty());
  auto png = UIImageGif::sd_tz_animatedGIFWithData(fixtures::halvesFile(8, 8, ".png"));
  ASSERT_NE(png, nullptr);
  EXPECT_TRUE(png->images().empty());
  // A 20x20 frame has 400 pixels, over this cap. Either no image or a still is accepted, but no
  // animation.
  ImageCodec::setPixelCap(100);
  auto huge = UIImageGif::sd_tz_animatedGIFWithData(gif(3, 20, 20));
  EXPECT_TRUE(huge == nullptr || huge->images().empty());
}

TEST_F(UIImageGifTest, FramesAreNoLargerThanTheScreen) {
  auto screen = UIScreen::mainScreen();
  // Bounds are in points, so the scale turns them into pixels; the GIF below is twice that wide.
  const double widest = screen->bounds().size.width * screen->scale();
  auto image = UIImageGif::sd_tz_animatedGIFWithData(gif(2, static_cast<int>(widest) * 2, 8));
  ASSERT_NE(image, nullptr);
  ASSERT_EQ(image->images().size(), 2u);
  EXPECT_LE(image->images()[0]->pixelWidth(), static_cast<long>(widest));
}

}  // namespace
