/*
 * Covers the image side of compression: recognising a format from its bytes, deciding when to
 * reduce, decoding to a width, rotating and clipping. Small tests fix the limits and the refusals
 * of each step, which are reported as an empty image. A parameterised test then chains the steps
 * on a file written to disk, once per output format, taking sizes and clips from the option rules.
 * The fixtures have a red and a blue half, so that sampled pixels reveal the orientation as well
 * as the size.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "host/image/ImageOptionRules.h"
#include "host/image/UIImageCompress.h"
#include "host/image/ZVImageFormat.h"
#include "tests/support/ImageFixtures.h"

namespace {

using fixtures::kBlue;
using fixtures::kRed;
using fixtures::near;
using fixtures::pixelAt;
using json = nlohmann::ordered_json;

TEST(ZVImageFormat, ReadsTheFormatFromTheFirstBytes) {
  const std::pair<ImageBytes, ZVImageFormat> cases[] = {
      {fixtures::halvesFile(8, 8, ".jpg"), ZVImageFormatJPEG},
      {fixtures::halvesFile(8, 8, ".png"), ZVImageFormatPNG},
      {fixtures::halvesFile(8, 8, ".gif"), ZVImageFormatGIF},
      {fixtures::halvesFile(8, 8, ".tif"), ZVImageFormatTIFF},
      {fixtures::halvesFile(8, 8, ".webp"), ZVImageFormatWebP},
      {fixtures::fileBytes("images/halves.heic"), ZVImageFormatHEIC},
      {fixtures::halvesFile(8, 8, ".avif"), ZVImageFormatHEIF},
      {{}, ZVImageFormatUndefined},
      {{0xFF, 0xD8}, ZVImageFormatUndefined},
      {{'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E'}, ZVImageFormatUndefined},
  };
  // The last rows hold data that merely begins like an image: two bytes of a JPEG marker, and a
  // RIFF container whose type is WAVE instead of WEBP. Both must come out as undefined, as does
  // empty data.
  for (const auto& [bytes, format] : cases) EXPECT_EQ(zv_imageFormat(bytes), format);
}

TEST(UIImageCompress, ReducesOnlyImagesWiderThanTheLimit) {
  // The widths sit on either side of the limit: 4097 is reduced and 4096 is left alone.
  auto wide = UIImage::imageWithData(fixtures::halvesFile(4097, 2, ".png"));
  auto limit = UIImage::imageWithData(fixtures::halvesFile(4096, 2, ".png"));
  EXPECT_TRUE(UIImageCompress::shouldCompress(wide));
  EXPECT_FALSE(UIImageCompress::shouldCompress(limit));
  EXPECT_FALSE(UIImageCompress::shouldCompress(nullptr));
}

TEST(UIImageCompress, DecodesScaledToAWidthUpright) {
  auto image = UIImageCompress::imageFromeData_scaleToWidth(
      fixtures::fileBytes("images/orientation6.jpg"), 8);
  ASSERT_TRUE(image);
  // The requested width applies to the image after its stored orientation has been carried out, so
  // 8 is the upright width and 16 the height that follows. The pixel near the top confirms that
  // the contents were turned too.
  EXPECT_EQ(image->size(), CGSizeMake(8, 16));
  EXPECT_EQ(image->imageOrientation(), UIImageOrientationUp);
  EXPECT_TRUE(near(pixelAt(image->pixels(), 4, 1), kRed));
  EXPECT_FALSE(UIImageCompress::imageFromeData_scaleToWidth({1, 2, 3}, 8));
  EXPECT_FALSE(UIImageCompress::imageFromeData_scaleToWidth(
      fixtures::fileBytes("images/orientation6.jpg"), 0));
}

TEST(UIImageCompress, RotatesIntoTheZoomSize) {
  auto image = UIImage::imageWithPixels(fixtures::halves(40, 20));
  struct Case {
    long angle;
    CGSize zoom;
    bool made;
    CGSize size;
  };
  const Case cases[] = {
      {0, {20, 10}, true, {20, 10}},   {90, {20, 10}, true, {10, 20}},
      {180, {40, 20}, true, {40, 20}}, {270, {20, 10}, true, {10, 20}},
      {450, {20, 10}, true, {10, 20}}, {45, {20, 10}, false, {}},
      {0, {0, 10}, false, {}},         {0, {20, -1}, false, {}},
  };
  // The zoom size describes the image before the turn, so 20 by 10 at 90 degrees gives 10 by 20.
  // Full turns are taken off first, making 450 equal to 90. Other angles and sides that are zero
  // or negative give no image.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.angle);
    auto turned = UIImageCompress::rotationWithAngle_withZoom(image, c.angle, c.zoom);
    EXPECT_EQ(static_cast<bool>(turned), c.made);
    if (turned) {
      EXPECT_EQ(turned->size(), c.size);
    }
  }
}

TEST(UIImageCompress, ClipIsCutToTheImageAndEmptyClipsAreReported) {
  auto image = UIImage::imageWithPixels(fixtures::halves(100, 100));
  // One clip side alone reaches past the far edge: the area kept is what lies inside.
  ImageOptionRules::Clip clip =
      ImageOptionRules::parseClip(json{{"left", 0}, {"top", 50}, {"width", 100}}, image->size());
  // The rule yields a rectangle from 50 to 150 in height, and the image ends at 100, so 100 by 50
  // remains.
  auto cut = UIImageCompress::clipToRect(image, clip.rect);
  ASSERT_TRUE(cut);
  EXPECT_EQ(cut->size(), CGSizeMake(100, 50));
  // A clip starting at x 100 shares no pixels with an image 100 wide, so there is nothing to
  // return.
  EXPECT_FALSE(UIImageCompress::clipToRect(image, CGRectMake(100, 0, 10, 10)));
  EXPECT_FALSE(UIImageCompress::clipToRect(nullptr, CGRectMake(0, 0, 10, 10)));
}

// The whole compression path on real files: decode, reduce when wide, upright, scale and
// rotate, clip, encode, write, read back.
class CompressRoundTrip : public testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    // The format and the process id are part of the name, so the two instances and parallel test
    // processes do not write into each other's folders or remove them.
    dir_ = std::filesystem::temp_directory_path() /
           ("orvo_compress_" + std::to_string(GetParam()) + "_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  std::filesystem::path dir_;
};

TEST_P(CompressRoundTrip, WritesTheOutputFormat) {
  int format = GetParam();
  std::filesystem::path source = dir_ / "source.jpg";
  {
    // A width of 4200 exceeds the 4096 limit, which makes the reduction step part of this run.
    ImageBytes bytes = fixtures::halvesFile(4200, 100, ".jpg");
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before it is read back below.
    std::ofstream(source, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<long>(bytes.size()));
  }
  auto image = UIImage::imageWithContentsOfFile(source.string());
  ASSERT_TRUE(image);
  ASSERT_TRUE(UIImageCompress::shouldCompress(image));
  // Reducing works from the file's bytes and not from the decoded image. The height follows the
  // width: 100 * 4096 / 4200 is about 97.5, which becomes 98.
  image = UIImageCompress::imageFromeData_scaleToWidth(fixtures::readBytes(source.string()),
                                                       UIImageCompress::kReducedWidth);
  image = UIImageCompress::adjustOrientationUp(image);
  ASSERT_TRUE(image);
  // The size is worked out before the turn: ten percent of 4096 is 409.6, which ends up as the
  // height of 410 once the image is rotated.
  CGSize outputSize = ImageOptionRules::parseScaleSize("10%", json(), image->size());
  auto rotated = UIImageCompress::rotationWithAngle_withZoom(image, 90, outputSize);
  ASSERT_TRUE(rotated);
  // The clip is measured against the rotated image, so it has to be parsed after the rotation.
  // Half of 410 is 205, and the missing width follows in proportion as 5.
  ImageOptionRules::Clip clip = ImageOptionRules::parseClip(
      json{{"left", 0}, {"top", 0}, {"height", "50%"}}, rotated->size());
  ASSERT_TRUE(clip.valid);
  auto clipped = UIImageCompress::clipToRect(rotated, clip.rect);
  ASSERT_TRUE(clipped);

  auto data = format == ImageOptionRules::kFormatPNG ? UIImagePNGRepresentation(clipped)
                                                     : UIImageJPEGRepresentation(clipped, 0.8);
  ASSERT_TRUE(data);
  std::filesystem::path output =
      dir_ / (format == ImageOptionRules::kFormatPNG ? "out.png" : "out.jpg");
  std::ofstream(output, std::ios::binary)
      .write(reinterpret_cast<const char*>(data->data()), static_cast<long>(data->size()));

  auto reread = UIImage::imageWithContentsOfFile(output.string());
  ASSERT_TRUE(reread);
  // The format is read from the written bytes, so a wrong encoder would show up despite the
  // matching file extension.
  EXPECT_EQ(zv_imageFormat(fixtures::readBytes(output.string())),
            format == ImageOptionRules::kFormatPNG ? ZVImageFormatPNG : ZVImageFormatJPEG);
  // 4096 x 98 reduced to 10 %, turned a quarter: 10 x 410; the clip keeps the top half in
  // proportion, 5 x 205, where the red left half of the source went.
  EXPECT_EQ(reread->size(), CGSizeMake(5, 205));
  EXPECT_TRUE(near(pixelAt(reread->pixels(), 2, 5), kRed));
  // Sampled before clipping, close to the bottom of the 410 rows: the blue right half of the
  // source went there, which fixes the direction of the turn.
  EXPECT_TRUE(near(pixelAt(rotated->pixels(), 5, 400), kBlue));
  EXPECT_EQ(std::filesystem::file_size(output), data->size());
}

INSTANTIATE_TEST_SUITE_P(Formats, CompressRoundTrip,
                         testing::Values(ImageOptionRules::kFormatJPEG,
                                         ImageOptionRules::kFormatPNG));

}  // namespace
