/*
 * Checks how pictures are shrunk and encoded, using images with a red left half and a blue right
 * half, so that both size and content can be tested. The size rule is tried first, then the plain
 * redraw to a given size, then the JPEG step that applies the rule before encoding.
 */
#include "plugins/photo/UIImageCompress.h"

#include <gtest/gtest.h>

#include "tests/support/ImageFixtures.h"

namespace {

Ref<UIImage> picture(int width, int height) {
  return UIImage::imageWithPixels(fixtures::halves(width, height));
}

TEST(UIImageCompressTest, TheShorterSideIsCappedAt1080) {
  struct Case {
    int width, height;
    long expectedWidth, expectedHeight;
    bool same;
  };
  // 4032x3024 is scaled by 1080/3024 to 1440x1080; 3000x2001 would be 1619.2 wide and rounds up to
  // 1620. A shorter side below 1080 hands back the same object, while exactly 1080 gives a new
  // image of equal size.
  const Case cases[] = {
      {4032, 3024, 1440, 1080, false}, {3024, 4032, 1080, 1440, false},
      {2000, 1000, 2000, 1000, true},  {1080, 1080, 1080, 1080, false},
      {800, 600, 800, 600, true},      {3000, 2001, 1620, 1080, false},
  };
  for (const Case& c : cases) {
    auto image = picture(c.width, c.height);
    auto ruled = UIImageCompress::imageWithOriginalImage(image);
    ASSERT_NE(ruled, nullptr) << c.width;
    EXPECT_EQ(ruled->pixelWidth(), c.expectedWidth) << c.width << "x" << c.height;
    EXPECT_EQ(ruled->pixelHeight(), c.expectedHeight) << c.width << "x" << c.height;
    EXPECT_EQ(ruled == image, c.same) << c.width << "x" << c.height;
  }
  EXPECT_EQ(UIImageCompress::imageWithOriginalImage(nullptr), nullptr);
}

TEST(UIImageCompressTest, RedrawingRoundsFractionalSidesUpAndRefusesNonsense) {
  auto image = picture(100, 50);
  // The height is passed before the width: 20.2 becomes 21 rows and 40.5 becomes 41 columns.
  auto drawn = UIImageCompress::imageCompressWithImage_targetHeight_targetWidth(image, 20.2, 40.5);
  ASSERT_NE(drawn, nullptr);
  EXPECT_EQ(drawn->pixelWidth(), 41);
  EXPECT_EQ(drawn->pixelHeight(), 21);
  EXPECT_TRUE(fixtures::near(fixtures::pixelAt(drawn->pixels(), 2, 10), fixtures::kRed));
  EXPECT_TRUE(fixtures::near(fixtures::pixelAt(drawn->pixels(), 38, 10), fixtures::kBlue));
  for (double bad : {0.0, -1.0, std::nan(""), 1e12}) {
    EXPECT_EQ(UIImageCompress::imageCompressWithImage_targetHeight_targetWidth(image, bad, 10),
              nullptr);
  }
}

TEST(UIImageCompressTest, JPEGStepsKeepTheRuledSize) {
  // The shorter side goes from 1200 to 1080, so the width becomes 2000 * 1080 / 1200 = 1800.
  auto image = picture(2000, 1200);
  auto data = UIImageCompress::dataWithOriginalImage_quality(image, 0.5);
  ASSERT_TRUE(data);
  auto decoded = UIImage::imageWithData(*data);
  ASSERT_NE(decoded, nullptr);
  EXPECT_EQ(decoded->pixelWidth(), 1800);
  EXPECT_EQ(decoded->pixelHeight(), 1080);
  auto again = UIImageCompress::imageWithOriginalImage_quality(picture(800, 600), 0.5);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->pixelWidth(), 800);
}

}  // namespace
