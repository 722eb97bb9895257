/*
 * Runs images through decoding, encoding, turning, scaling and cropping, and checks both the
 * reported size and sampled pixels. Most pictures are red on the left and blue on the right, so
 * two samples show whether the content moved as it should. Lossy formats are compared with a
 * tolerance, lossless steps exactly. Refused input or an impossible result is expected as null.
 * The decoder's pixel cap is shared state, so the test that lowers it does so through a guard.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>

#include "platform/graphics/UIImage.h"
#include "tests/support/ImageFixtures.h"

namespace {

using fixtures::kBlue;
using fixtures::kRed;
using fixtures::near;
using fixtures::pixelAt;

// Lowers the cap for one scope. The old value is saved in the initialiser, before the body
// overwrites it, and put back even when an assertion ends the test early.
class PixelCapGuard {
 public:
  explicit PixelCapGuard(long cap) : saved_(ImageCodec::pixelCap()) {
    ImageCodec::setPixelCap(cap);
  }
  ~PixelCapGuard() { ImageCodec::setPixelCap(saved_); }

 private:
  long saved_;
};

// Returns void because ASSERT_TRUE needs that. A null image ends this helper, not the test that
// called it.
void expectSize(const VipsImageRef& pixels, int width, int height) {
  ASSERT_TRUE(pixels);
  EXPECT_EQ(vips_image_get_width(pixels.get()), width);
  EXPECT_EQ(vips_image_get_height(pixels.get()), height);
}

TEST(UIImage, DecodesEveryReadFormat) {
  // HEIC comes as a file: its encoder leaks on every use.
  const std::pair<const char*, ImageFormat> formats[] = {
      {".jpg", ImageFormat::JPEG},        {".png", ImageFormat::PNG},
      {".gif", ImageFormat::GIF},         {".webp", ImageFormat::WebP},
      {"halves.heic", ImageFormat::HEIF}, {".avif", ImageFormat::HEIF},
  };
  for (const auto& [suffix, format] : formats) {
    SCOPED_TRACE(suffix);
    // A leading dot means a suffix to encode with; anything else names a stored picture of the
    // same 64 x 32 size.
    ImageBytes bytes = suffix[0] == '.' ? fixtures::halvesFile(64, 32, suffix)
                                        : fixtures::fileBytes("images/" + std::string(suffix));
    ASSERT_FALSE(bytes.empty());
    auto source = ImageSource::open(bytes);
    ASSERT_TRUE(source);
    // The format is found from the bytes alone, as no name is passed. HEIC and AVIF share a
    // container and both report HEIF.
    EXPECT_EQ(source->format(), format);
    auto image = UIImage::imageWithData(bytes);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->size(), CGSizeMake(64, 32));
    EXPECT_EQ(image->imageOrientation(), UIImageOrientationUp);
    VipsImageRef pixels = image->pixels();
    expectSize(pixels, 64, 32);
    // The colours meet at x = 32; samples at 8 and 56 keep clear of the blending that lossy
    // formats cause there.
    EXPECT_TRUE(near(pixelAt(pixels, 8, 16), kRed));
    EXPECT_TRUE(near(pixelAt(pixels, 56, 16), kBlue));
  }
}

TEST(UIImage, RefusesWhatIsNoReadableImage) {
  std::filesystem::path dir = std::filesystem::temp_directory_path() / "orvo_uiimage_refuse";
  std::filesystem::create_directories(dir);
  ImageBytes png = fixtures::halvesFile(8, 8, ".png");
  const ImageBytes cases[] = {
      {},
      {'n', 'o', 't', ' ', 'a', 'n', ' ', 'i', 'm', 'a', 'g', 'e'},
      ImageBytes(png.begin(), png.begin() + 20),  // signature and a cut header
      fixtures::halvesFile(8, 8, ".tif"),         // readable by the library, not accepted
  };
  for (const ImageBytes& bytes : cases) EXPECT_FALSE(UIImage::imageWithData(bytes));
  EXPECT_FALSE(UIImage::imageWithContentsOfFile((dir / "missing.png").string()));
  // A directory exists but cannot be read as a file, so it has to fail like the missing one.
  EXPECT_FALSE(UIImage::imageWithContentsOfFile(dir.string()));
  std::filesystem::remove_all(dir);
}

TEST(UIImage, EncodesJPEGAtItsQualityAndPNGLosslessly) {
  auto image = UIImage::imageWithPixels(fixtures::halves(64, 48));
  ASSERT_TRUE(image);

  auto png = UIImagePNGRepresentation(image);
  ASSERT_TRUE(png);
  auto fromPng = UIImage::imageWithData(*png);
  ASSERT_TRUE(fromPng);
  // Compared exactly, corner to corner, since PNG must not change a value; the JPEG check below
  // allows a tolerance.
  EXPECT_EQ(pixelAt(fromPng->pixels(), 0, 0), kRed);
  EXPECT_EQ(pixelAt(fromPng->pixels(), 63, 47), kBlue);

  auto low = UIImageJPEGRepresentation(image, 0);
  auto high = UIImageJPEGRepresentation(image, 1);
  ASSERT_TRUE(low && high);
  EXPECT_LT(low->size(), high->size());
  auto fromJpeg = UIImage::imageWithData(*high);
  ASSERT_TRUE(fromJpeg);
  EXPECT_EQ(ImageSource::open(*high)->format(), ImageFormat::JPEG);
  EXPECT_EQ(fromJpeg->size(), CGSizeMake(64, 48));
  EXPECT_TRUE(near(pixelAt(fromJpeg->pixels(), 4, 24), kRed));

  // A quality that is not a number cannot be clamped to a meaningful value, so there is no result.
  EXPECT_FALSE(UIImageJPEGRepresentation(image, std::nan("")));
  EXPECT_FALSE(UIImageJPEGRepresentation(nullptr, 0.5));
}

TEST(UIImage, TransparencyBecomesWhiteInJPEG) {
  VipsImage* withAlpha = nullptr;
  // Adds an alpha band of 0 everywhere, so the picture is fully transparent but keeps its red and
  // blue underneath.
  ASSERT_EQ(vips_bandjoin_const1(fixtures::halves(16, 16).get(), &withAlpha, 0, nullptr), 0);
  auto image = UIImage::imageWithPixels(ImageCodec::adopt(withAlpha));
  auto jpeg = UIImageJPEGRepresentation(image, 0.9);
  ASSERT_TRUE(jpeg);
  // (2, 2) lies in the red half: white shows that the picture was blended onto white, as merely
  // dropping the alpha would leave red.
  EXPECT_TRUE(near(pixelAt(UIImage::imageWithData(*jpeg)->pixels(), 2, 2), {255, 255, 255}));
}

TEST(UIImage, AppliesTheExifOrientation) {
  // Stored 32 x 16, red left and blue right, tagged "right-top": shown 16 x 32, red on top.
  auto image = UIImage::imageWithContentsOfFile(fixtures::fixturePath("images/orientation6.jpg"));
  ASSERT_TRUE(image);
  EXPECT_EQ(image->imageOrientation(), UIImageOrientationRight);
  // The size is that of the picture as shown, so the stored width and height are swapped.
  EXPECT_EQ(image->size(), CGSizeMake(16, 32));

  auto up = image->imageByOrientingUp();
  EXPECT_EQ(up->imageOrientation(), UIImageOrientationUp);
  EXPECT_EQ(up->size(), CGSizeMake(16, 32));
  // Reading pixels applies the orientation, so the tagged image and its upright copy must give the
  // same picture.
  for (const Ref<UIImage>& shown : {image, up}) {
    VipsImageRef pixels = shown->pixels();
    expectSize(pixels, 16, 32);
    EXPECT_TRUE(near(pixelAt(pixels, 8, 2), kRed));
    EXPECT_TRUE(near(pixelAt(pixels, 8, 29), kBlue));
  }

  // Encoding keeps the picture as shown and drops the tag.
  auto reread = UIImage::imageWithData(*UIImageJPEGRepresentation(image, 0.9));
  EXPECT_EQ(reread->imageOrientation(), UIImageOrientationUp);
  EXPECT_TRUE(near(pixelAt(reread->pixels(), 8, 2), kRed));

  // Scaling an oriented source shrinks while decoding and stays upright.
  auto small = image->imageByScalingToPixelSize(8, 16);
  ASSERT_TRUE(small);
  VipsImageRef pixels = small->pixels();
  expectSize(pixels, 8, 16);
  EXPECT_TRUE(near(pixelAt(pixels, 4, 1), kRed));
  EXPECT_TRUE(near(pixelAt(pixels, 4, 14), kBlue));
}

TEST(UIImage, ScalesToAnExactPixelSize) {
  auto image = UIImage::imageWithData(fixtures::halvesFile(400, 300, ".png"));
  auto half = image->imageByScalingToPixelSize(200, 150);
  ASSERT_TRUE(half);
  EXPECT_EQ(half->size(), CGSizeMake(200, 150));
  // A second, smaller scaling decodes once, straight to the final size.
  auto small = half->imageByScalingToPixelSize(40, 30)->imageByRotatingQuarterTurns(1);
  VipsImageRef pixels = small->pixels();
  expectSize(pixels, 30, 40);
  EXPECT_TRUE(near(pixelAt(pixels, 15, 2), kRed));
  // Asking for the size it already has gives back an image equal to the original.
  EXPECT_EQ(image->imageByScalingToPixelSize(400, 300), image);
  // Zero and negative sides are refused, and so is 200,000 squared, which is 40 billion pixels and
  // does not fit in 32 bits.
  for (auto [w, h] : {std::pair{0L, 10L}, {10L, -1L}, {200'000L, 200'000L}}) {
    EXPECT_FALSE(image->imageByScalingToPixelSize(w, h));
  }
}

TEST(UIImage, RotatesByQuarterTurnsClockwise) {
  auto image = UIImage::imageWithPixels(fixtures::halves(40, 20));
  struct Case {
    int turns;
    CGSize size;
    int x1, y1, x2, y2;  // where red and blue land
  };
  // One clockwise turn carries the left edge to the top, so red lands at (10, 2). Turns wrap
  // modulo 4: -1 matches 3, and 4 matches no turn.
  const Case cases[] = {
      {1, {20, 40}, 10, 2, 10, 37},  {2, {40, 20}, 37, 10, 2, 10}, {3, {20, 40}, 10, 37, 10, 2},
      {-1, {20, 40}, 10, 37, 10, 2}, {4, {40, 20}, 2, 10, 37, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.turns);
    auto turned = image->imageByRotatingQuarterTurns(c.turns);
    EXPECT_EQ(turned->size(), c.size);
    VipsImageRef pixels = turned->pixels();
    // Quarter turns move pixels without blending them, so the match is exact.
    EXPECT_EQ(pixelAt(pixels, c.x1, c.y1), kRed);
    EXPECT_EQ(pixelAt(pixels, c.x2, c.y2), kBlue);
  }
}

TEST(UIImage, CropsToTheIntersectionWithItsBounds) {
  auto image = UIImage::imageWithData(fixtures::halvesFile(40, 20, ".png"));
  struct Case {
    CGRect rect;
    bool empty;
    CGSize size;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // The rectangle is standardised, widened and cut to the bounds: 0.5 to 2.5 touches pixels 0, 1
  // and 2, hence 3, and 30 to 80 is cut at 40, hence 10. No overlap, no area or a coordinate that
  // is not a number gives null.
  const Case cases[] = {
      {CGRectMake(30, 0, 50, 50), false, {10, 20}},     // overhangs right and bottom
      {CGRectMake(-5, -5, 10, 10), false, {5, 5}},      // overhangs left and top
      {CGRectMake(10, 10, -10, -10), false, {10, 10}},  // standardised
      {CGRectMake(0.5, 0.5, 2, 2), false, {3, 3}},      // widened to whole pixels
      {CGRectMake(0, 0, 40, 20), false, {40, 20}},
      {CGRectMake(40, 0, 10, 10), true, {}},
      {CGRectMake(5, 5, 0, 10), true, {}},
      {CGRectMake(nan, 0, 10, 10), true, {}},
  };
  for (const Case& c : cases) {
    auto cut = image->imageByCroppingToRect(c.rect);
    EXPECT_EQ(!cut, c.empty);
    if (cut) {
      EXPECT_EQ(cut->size(), c.size);
    }
  }
  // x = 30 is past the middle of the 40-pixel source, so blue at the left edge shows that the
  // offset was applied and not just the size.
  VipsImageRef right = image->imageByCroppingToRect(CGRectMake(30, 0, 50, 50))->pixels();
  expectSize(right, 10, 20);
  EXPECT_EQ(pixelAt(right, 0, 0), kBlue);
}

TEST(UIImage, NeverDecodesBeyondThePixelCap) {
  PixelCapGuard cap(1000);
  // PNG cannot decode smaller: refused from its header alone.
  EXPECT_FALSE(UIImage::imageWithData(fixtures::halvesFile(40, 40, ".png")));

  // JPEG can: accepted, but only a decode that shrinks under the cap happens.
  auto jpeg = UIImage::imageWithData(fixtures::halvesFile(128, 64, ".jpg"));
  ASSERT_TRUE(jpeg);
  EXPECT_FALSE(jpeg->pixels());
  EXPECT_FALSE(jpeg->JPEGRepresentation(0.8));
  auto small = jpeg->imageByScalingToPixelSize(8, 4);
  ASSERT_TRUE(small);
  expectSize(small->pixels(), 8, 4);
  // 100 x 50 is 5000 pixels, so no shrinking while decoding could help.
  EXPECT_FALSE(jpeg->imageByScalingToPixelSize(100, 50));  // the result itself is over
}

}  // namespace
