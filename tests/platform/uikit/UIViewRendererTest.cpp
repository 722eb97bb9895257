/*
 * Builds small view trees and checks how they look once rendered. A test makes views with box(),
 * lets UIViewRenderer draw the tree into a libvips image, then reads single pixels with pixelAt,
 * counts dark ones with inkIn, or hands the picture to expectGolden, which measures it against a
 * stored PNG. The drawRect: views stand for controls that draw themselves, so the renderer has to
 * give them a current graphics context. The last test skips the renderer and draws a shape layer
 * straight into an image context.
 */
#include <gtest/gtest.h>

#include <unistd.h>
#include <vips/vips.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/foundation/AtomicFile.h"
#include "platform/graphics/TextLayout.h"
#include "platform/graphics/UIGraphics.h"
#include "platform/graphics/UIViewContentMode.h"
#include "platform/uikit/CAShapeLayer.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UIScrollView.h"
#include "platform/uikit/UIViewRenderer.h"
#include "platform/uikit/UIWindow.h"
#include "tests/platform/uikit/UIKitFixture.h"
#include "tests/support/ImageFixtures.h"

// Views that draw themselves the way controls do, in drawRect:.
class RendererTestFillView : public UIView {
  OBJC_CLASS(RendererTestFillView, UIView);

 public:
  void drawRect(CGRect rect) {
    // The inset of 2 leaves a rim where the background stays visible, so a test can tell the
    // background and the custom drawing apart.
    CGContextSetRGBFillColor(UIGraphicsGetCurrentContext(), 0, 1, 0, 1);
    CGContextFillRect(UIGraphicsGetCurrentContext(), CGRectInset(rect, 2, 2));
  }
};
OBJC_IMPLEMENT(RendererTestFillView) {
  builder.method<&RendererTestFillView::drawRect>("drawRect:");
}

class RendererTestTextView : public UIView {
  OBJC_CLASS(RendererTestTextView, UIView);

 public:
  void drawRect(CGRect rect) {
    TextStyle style;
    style.font = UIFont::boldSystemFontOfSize(10);
    style.color = UIColor::whiteColor();
    style.alignment = NSTextAlignmentCenter;
    style.centeredVertically = true;
    // Latin and Chinese in one string make a single draw call cover both scripts.
    TextLayout::drawInRect(UIGraphicsGetCurrentContext(), "Hello 你好", style, rect);
  }
};
OBJC_IMPLEMENT(RendererTestTextView) {
  builder.method<&RendererTestTextView::drawRect>("drawRect:");
}

class RendererTestImageView : public UIView {
  OBJC_CLASS(RendererTestImageView, UIView);

 public:
  void drawRect(CGRect rect) {
    // Aspect fit keeps the picture's proportions: a 32x16 image in a 24x24 rect is drawn 24x12,
    // with bare strips above and below.
    image->drawInRect(UIViewContentModeRect(UIViewContentModeScaleAspectFit, image->size(), rect));
  }
  // Must be set before the view is rendered, since drawRect uses it without a check.
  Ref<UIImage> image;
};
OBJC_IMPLEMENT(RendererTestImageView) {
  builder.method<&RendererTestImageView::drawRect>("drawRect:");
}

namespace {

using fixtures::pixelAt;
using fixtures::Rgb;

constexpr Rgb kWhite{255, 255, 255};
constexpr Rgb kRed{255, 0, 0};
constexpr Rgb kBlue{0, 0, 255};
constexpr Rgb kGreen{0, 255, 0};

// Makes a view of class V with its frame and background. Callers pass nullptr as the colour for a
// view that should show what lies behind it.
template <class V = UIView>
Ref<V> box(CGRect frame, const Ref<UIColor>& color) {
  auto view = objc_new<V>();
  view->initWithFrame(frame);
  view->setBackgroundColor(color);
  return view;
}

class UIViewRendererTest : public UIKitFixture {};

// The starting values are far over the limits in expectGolden, so a pair that cannot be compared
// fails instead of passing as equal.
struct Difference {
  double mean = 1e9;    // mean absolute difference over every band
  double farShare = 1;  // share of pixels off by more than a quarter in some band
};

// Declared ahead because expectGolden calls it before its body appears.
Difference difference(const VipsImageRef& a, const VipsImageRef& b);

// Compared with a tolerance: glyph rasterising may differ slightly between library versions.
// ORVO_WRITE_GOLDEN=1 writes the picture anew.
void expectGolden(const Ref<UIImage>& image, const std::string& name) {
  const std::string golden = fixtures::fixturePath(name);
  if (std::getenv("ORVO_WRITE_GOLDEN") != nullptr) {
    auto png = image->PNGRepresentation();
    // A writing run does not stop here: the new file is read back and compared below, so a bad
    // round trip through PNG still shows. A failed ASSERT leaves this helper, not the test that
    // called it.
    ASSERT_TRUE(png && AtomicFile::write(golden, std::string(png->begin(), png->end())));
  }
  Ref<UIImage> expected = UIImage::imageWithContentsOfFile(golden);
  ASSERT_TRUE(expected) << golden;
  const Difference d = difference(image->pixels(), expected->pixels());
  // Both limits are needed. The mean catches a slight change over the whole picture; the share
  // catches a small area that is plainly wrong but vanishes in the mean. For the 160x120 picture
  // of the small tree, fewer than 192 of its 19200 pixels may be far off.
  EXPECT_LT(d.mean, 2.0);
  EXPECT_LT(d.farShare, 0.01);
}

Difference difference(const VipsImageRef& a, const VipsImageRef& b) {
  Difference d;
  // Pictures of different width, height or band count cannot be matched byte for byte, so the
  // failing defaults are returned.
  if (!a || !b || vips_image_get_width(a.get()) != vips_image_get_width(b.get()) ||
      vips_image_get_height(a.get()) != vips_image_get_height(b.get()) ||
      vips_image_get_bands(a.get()) != vips_image_get_bands(b.get())) {
    return d;
  }
  size_t lengthA = 0, lengthB = 0;
  // libvips hands over a new buffer that the caller must release with g_free, or NULL on failure.
  // g_free accepts NULL, so one release at the end serves both outcomes.
  auto* pa = static_cast<unsigned char*>(vips_image_write_to_memory(a.get(), &lengthA));
  auto* pb = static_cast<unsigned char*>(vips_image_write_to_memory(b.get(), &lengthB));
  const size_t bands = static_cast<size_t>(vips_image_get_bands(a.get()));
  // The length test also keeps the divisions below away from zero.
  if (pa && pb && lengthA == lengthB && lengthA > 0) {
    double total = 0;
    size_t far = 0;
    // Steps pixel by pixel, taking one byte per band.
    for (size_t i = 0; i + bands <= lengthA; i += bands) {
      int worst = 0;
      for (size_t band = 0; band < bands; ++band) {
        // The bytes are promoted to int before the subtraction, so the difference can be negative
        // and abs is right.
        const int delta = std::abs(pa[i + band] - pb[i + band]);
        total += delta;
        worst = std::max(worst, delta);
      }
      // A pixel counts once however many of its bands are off: deltas of 0, 65 and 70 add 135 to
      // the total but 1 to far.
      if (worst > 64) ++far;
    }
    // The mean is taken over bytes, the share over pixels. With 100 RGB pixels of which one is off
    // by 90 in one band, the mean is 90 / 300 = 0.3 and the share 1 / 100 = 0.01, which already
    // misses the limit of less than 0.01.
    d.mean = total / static_cast<double>(lengthA);
    d.farShare = static_cast<double>(far) / static_cast<double>(lengthA / bands);
  }
  g_free(pa);
  g_free(pb);
  return d;
}

// Every view gets its own part of the white root, so each pixel read below answers for one feature
// alone.
TEST_F(UIViewRendererTest, DrawsBackgroundsAlphaClippingTransformsAndCustomDrawing) {
  auto root = box(CGRectMake(0, 0, 40, 40), UIColor::whiteColor());
  auto outer = box(CGRectMake(0, 0, 20, 20), UIColor::redColor());
  outer->setClipsToBounds(true);
  // The child reaches from 10 to 25 but its parent ends at 20. The pixel (12, 22) lies in the part
  // that would show without clipping.
  outer->addSubview(box(CGRectMake(10, 10, 15, 15), UIColor::blueColor()));
  root->addSubview(outer);
  // Twice as wide through its transform: 2...8 across, about its center.
  auto stretched = box(CGRectMake(3.5, 25, 3, 10), UIColor::blueColor());
  stretched->setTransform(CGAffineTransformMakeScale(2, 1));
  root->addSubview(stretched);
  auto faded = box(CGRectMake(20, 0, 10, 10), UIColor::blackColor());
  // Half black over white is 127.5, hence the expected 128 with a small tolerance.
  faded->setAlpha(0.5);
  root->addSubview(faded);
  auto hidden = box(CGRectMake(30, 0, 10, 10), UIColor::blackColor());
  hidden->setHidden(true);
  root->addSubview(hidden);
  auto almostGone = box(CGRectMake(30, 10, 10, 10), UIColor::blackColor());
  // Blending this view would leave about 254, not 255. The exact white expected below therefore
  // shows that it is skipped, not drawn faintly.
  almostGone->setAlpha(0.005);
  root->addSubview(almostGone);
  // The view covers 20 to 40 and its green drawing 22 to 38, so (21, 38) still shows the red
  // background.
  root->addSubview(box<RendererTestFillView>(CGRectMake(20, 20, 20, 20), UIColor::redColor()));

  Ref<UIImage> image = UIViewRenderer::imageOfView(root, 1);
  ASSERT_TRUE(image);
  EXPECT_EQ(image->size(), CGSizeMake(40, 40));
  VipsImageRef pixels = image->pixels();
  EXPECT_EQ(pixelAt(pixels, 2, 2), kRed);
  EXPECT_EQ(pixelAt(pixels, 12, 12), kBlue);
  EXPECT_EQ(pixelAt(pixels, 12, 22), kWhite);  // the blue child, cut by the clip
  EXPECT_EQ(pixelAt(pixels, 2, 30), kBlue);
  EXPECT_EQ(pixelAt(pixels, 7, 30), kBlue);
  // The stretched view ends at 8, so 7 is its last blue column and 9 is clear of it.
  EXPECT_EQ(pixelAt(pixels, 9, 30), kWhite);
  EXPECT_TRUE(fixtures::near(pixelAt(pixels, 25, 5), {128, 128, 128}, 3));
  EXPECT_EQ(pixelAt(pixels, 35, 5), kWhite);
  EXPECT_EQ(pixelAt(pixels, 35, 15), kWhite);
  EXPECT_EQ(pixelAt(pixels, 21, 38), kRed);    // background under the drawing
  EXPECT_EQ(pixelAt(pixels, 30, 30), kGreen);  // drawRect: in the view's bounds
  // Rendering must not leave its own context current, or later drawing would land in a finished
  // picture.
  EXPECT_EQ(UIGraphicsGetCurrentContext(), nullptr);

  // No view and a view without area both give no image.
  EXPECT_EQ(UIViewRenderer::imageOfView(nullptr), nullptr);
  EXPECT_EQ(UIViewRenderer::imageOfView(box(CGRectZero, UIColor::redColor())), nullptr);
}

TEST_F(UIViewRendererTest, AScrollViewShowsOnlyTheContentInsideItsBounds) {
  auto root = box(CGRectMake(0, 0, 40, 40), UIColor::whiteColor());
  auto scroll = box<UIScrollView>(CGRectMake(0, 0, 20, 20), nullptr);
  scroll->setContentSize({20, 60});
  scroll->addSubview(box(CGRectMake(0, 0, 20, 30), UIColor::redColor()));
  scroll->addSubview(box(CGRectMake(0, 30, 20, 30), UIColor::blueColor()));
  root->addSubview(scroll);
  // The test never turned clipping on: a scroll view has it from the start.
  EXPECT_TRUE(scroll->clipsToBounds());

  VipsImageRef pixels = UIViewRenderer::imageOfView(root, 1)->pixels();
  EXPECT_EQ(pixelAt(pixels, 10, 10), kRed);
  // The red box reaches down to 30 in the content, but the scroll view ends at 20.
  EXPECT_EQ(pixelAt(pixels, 10, 25), kWhite);  // the rest of the red box is cut off
  EXPECT_EQ(pixelAt(pixels, 10, 35), kWhite);

  // A point in the content now appears 25 higher, so the seam between red and blue at 30 moves to
  // 5. Row 2 shows content row 27 and row 8 shows content row 33.
  scroll->setContentOffset({0, 25});
  pixels = UIViewRenderer::imageOfView(root, 1)->pixels();
  EXPECT_EQ(pixelAt(pixels, 10, 2), kRed);
  EXPECT_EQ(pixelAt(pixels, 10, 8), kBlue);
  EXPECT_EQ(pixelAt(pixels, 10, 25), kWhite);
}

TEST_F(UIViewRendererTest, CornersBordersAndShadowsFollowTheLayer) {
  auto root = box(CGRectMake(0, 0, 50, 50), UIColor::whiteColor());
  auto card = box(CGRectMake(0, 0, 40, 40), UIColor::redColor());
  card->layer()->setCornerRadius(10);
  card->layer()->setBorderWidth(4);
  card->layer()->setBorderColor(UIColor::blueColor());
  card->layer()->setShadowOpacity(1);
  // Without blur the shadow is the card's shape moved by (8, 8), reaching from 8 to 48 both ways.
  card->layer()->setShadowRadius(0);
  card->layer()->setShadowOffset(CGSizeMake(8, 8));
  root->addSubview(card);
  VipsImageRef pixels = UIViewRenderer::imageOfView(root, 1)->pixels();
  EXPECT_EQ(pixelAt(pixels, 0, 0), kWhite);  // outside the rounded corner
  // The border lies inside the card's edge, so row 1 falls within its 4 points.
  EXPECT_EQ(pixelAt(pixels, 20, 1), kBlue);
  EXPECT_EQ(pixelAt(pixels, 20, 20), kRed);
  EXPECT_TRUE(fixtures::near(pixelAt(pixels, 44, 30), {0, 0, 0}, 100));  // the shadow
  // To the right of the card, yet above the shadow, which begins at row 8.
  EXPECT_EQ(pixelAt(pixels, 47, 2), kWhite);
}

TEST_F(UIViewRendererTest, ScreenSnapshotStacksVisibleWindowsAtTheScreenScale) {
  const CGRect screen = UIScreen::mainScreen()->bounds();
  const double scale = UIScreen::mainScreen()->scale();
  auto back = box<UIWindow>(screen, UIColor::redColor());
  back->makeKeyAndVisible();
  auto front = box<UIWindow>(CGRectMake(0, 0, 10, 10), UIColor::blueColor());
  front->makeKeyAndVisible();
  // Never made visible. It covers the whole screen and was made last, so it would turn both pixels
  // green if it were drawn.
  auto hidden = box<UIWindow>(screen, UIColor::greenColor());

  const auto path = std::filesystem::temp_directory_path() /
                    ("orvo_snapshot_" + std::to_string(::getpid()) + ".png");
  ASSERT_TRUE(UIViewRenderer::writeScreenPNG(path.string()));
  Ref<UIImage> image = UIImage::imageWithContentsOfFile(path.string());
  // A path below a regular file cannot be opened, so this write has to report failure. It must
  // come before the removal, while the snapshot still is such a file.
  EXPECT_FALSE(UIViewRenderer::writeScreenPNG((path / "under-a-file.png").string()));
  // Removed before the ASSERT, so a failed load leaves nothing behind.
  std::filesystem::remove(path);
  ASSERT_TRUE(image);
  EXPECT_EQ(image->pixelWidth(), std::lround(screen.size.width * scale));
  EXPECT_EQ(image->pixelHeight(), std::lround(screen.size.height * scale));
  // Points are turned into pixels by the scale. At (5, 5) both windows overlap and the later one
  // wins; (20, 20) lies in the back window alone.
  EXPECT_EQ(pixelAt(image->pixels(), 5 * scale, 5 * scale), kBlue);
  EXPECT_EQ(pixelAt(image->pixels(), 20 * scale, 20 * scale), kRed);
  EXPECT_EQ(UIViewRenderer::imageOfScreen()->scale(), scale);
}

// The golden picture of a small tree with text (Latin and Chinese), images, a rounded card,
// a turned translucent view and nesting.
TEST_F(UIViewRendererTest, SmallTreeMatchesTheGoldenSnapshot) {
  auto root = box(CGRectMake(0, 0, 80, 60), UIColor::whiteColor());
  auto card = box(CGRectMake(4, 4, 72, 24), UIColor::systemBlueColor());
  card->addSubview(box<RendererTestTextView>(CGRectMake(0, 0, 72, 24), nullptr));
  root->addSubview(card);
  auto picture = box<RendererTestImageView>(CGRectMake(4, 32, 24, 24), UIColor::lightGrayColor());
  // The 2:1 image fits as 24x12, leaving 6 points of grey above and below.
  picture->image = UIImage::imageWithPixels(fixtures::halves(32, 16));
  root->addSubview(picture);
  card->layer()->setCornerRadius(6);
  card->layer()->setBorderWidth(1);
  card->layer()->setBorderColor(UIColor::blackColor());
  auto label = box<UILabel>(CGRectMake(54, 32, 24, 24), nullptr);
  label->setText("标签 Label text");
  label->setNumberOfLines(2);
  root->addSubview(label);
  auto imageView = box<UIImageView>(CGRectMake(30, 50, 20, 8), UIColor::blackColor());
  // A square image in a 20x8 view is fitted to 8x8, with the black background at its sides.
  imageView->setImage(UIImage::imageWithPixels(fixtures::halves(16, 16)));
  imageView->setContentMode(UIViewContentModeScaleAspectFit);
  root->addSubview(imageView);
  auto faded = box(CGRectMake(34, 34, 16, 16), UIColor::systemGreenColor());
  faded->setAlpha(0.7);
  faded->setTransform(CGAffineTransformMakeRotation(M_PI / 8));
  // The child's drawing covers 10 to 18 in a parent that ends at 16. As the parent does not clip,
  // the overhang shows, turned and faded with the parent.
  faded->addSubview(box<RendererTestFillView>(CGRectMake(8, 8, 12, 12), nullptr));
  root->addSubview(faded);

  // At scale 2 the 80x60 tree becomes a picture of 160x120 pixels.
  Ref<UIImage> image = UIViewRenderer::imageOfView(root, 2);
  ASSERT_TRUE(image);
  expectGolden(image, "graphics/small-tree.png");
}

// Pixels that are not white in a rectangle of the picture (read once: point reads are slow).
int inkIn(const VipsImageRef& pixels, CGRect r) {
  size_t length = 0;
  auto* bytes = static_cast<unsigned char*>(vips_image_write_to_memory(pixels.get(), &length));
  const int width = vips_image_get_width(pixels.get());
  const int bands = vips_image_get_bands(pixels.get());
  int ink = 0;
  // The far edges are left out, so the rectangles of 15 rows from 50 and from 65 share no row.
  for (int y = static_cast<int>(r.origin.y); y < static_cast<int>(CGRectGetMaxY(r)); ++y) {
    for (int x = static_cast<int>(r.origin.x); x < static_cast<int>(CGRectGetMaxX(r)); ++x) {
      // Rows lie one after another without padding. In a picture 120 wide with 3 bands, (60, 30)
      // starts at byte (30 * 120 + 60) * 3 = 10980. The rectangle must lie within the picture,
      // which needs at least three bands of one byte.
      const unsigned char* p = bytes + (static_cast<size_t>(y) * width + x) * bands;
      // The darkest band decides, so pure red counts as ink through its zero green. Faint edge
      // pixels of 195 or more do not count.
      if (std::min({p[0], p[1], p[2]}) < 195) ++ink;
    }
  }
  g_free(bytes);
  return ink;
}

// Labels draw with their font, colour, alignment, line count and line break mode.
TEST_F(UIViewRendererTest, LabelsDrawWithTheirFontColourAlignmentAndLines) {
  auto root = box(CGRectMake(0, 0, 120, 100), UIColor::whiteColor());
  // The label joins the tree at once and is styled afterwards, which is fine because nothing is
  // drawn until imageOfView.
  const auto label = [&root](CGRect frame, const std::string& text) {
    auto made = box<UILabel>(frame, nullptr);
    made->setText(text);
    root->addSubview(made);
    return made;
  };
  auto big = label(CGRectMake(0, 0, 120, 30), "Big");
  big->setFont(UIFont::boldSystemFontOfSize(24));
  big->setTextColor(UIColor::redColor());
  auto right = label(CGRectMake(0, 30, 120, 20), "right");
  right->setFont(UIFont::systemFontOfSize(10));
  right->setTextAlignment(NSTextAlignmentRight);
  auto wrapped = label(CGRectMake(0, 50, 60, 30), "two lines of words here");
  wrapped->setFont(UIFont::systemFontOfSize(10));
  wrapped->setNumberOfLines(2);
  wrapped->setLineBreakMode(NSLineBreakByWordWrapping);
  auto head = label(CGRectMake(0, 80, 120, 20), "a long line cut at its head, not at its tail");
  head->setFont(UIFont::systemFontOfSize(10));
  head->setLineBreakMode(NSLineBreakByTruncatingHead);

  // The height follows the font: above 24 for the 24 point label, below 16 for the 10 point one.
  EXPECT_GT(big->sizeThatFits(CGSizeZero).height, 24);
  EXPECT_LT(right->sizeThatFits(CGSizeZero).height, 16);
  EXPECT_EQ(big->font()->pointSize(), 24);
  big->setFont(nullptr);
  EXPECT_EQ(big->font()->pointSize(), 17);  // back to the default
  // The font is put back because the pixel test of the "B" and the golden picture need the large
  // red text.
  big->setFont(UIFont::boldSystemFontOfSize(24));

  Ref<UIImage> image = UIViewRenderer::imageOfView(root, 1);
  ASSERT_TRUE(image);
  VipsImageRef pixels = image->pixels();
  EXPECT_TRUE(fixtures::near(pixelAt(pixels, 4, 12), kRed, 60));  // the stem of the bold "B"
  EXPECT_EQ(inkIn(pixels, CGRectMake(0, 30, 60, 20)), 0);  // right aligned: the left half is bare
  EXPECT_GT(inkIn(pixels, CGRectMake(60, 30, 60, 20)), 0);
  // The 30 point high label is checked in halves, as a single line would leave one of them bare.
  EXPECT_GT(inkIn(pixels, CGRectMake(0, 50, 60, 15)), 0);  // both lines are drawn
  EXPECT_GT(inkIn(pixels, CGRectMake(0, 65, 60, 15)), 0);
  EXPECT_GT(inkIn(pixels, CGRectMake(110, 80, 10, 20)), 0);  // the tail is kept
  expectGolden(image, "graphics/label-styles.png");
}

}  // namespace

// A shape layer strokes its arc, with its shadow, and does not fill when told not to.
TEST_F(UIViewRendererTest, AShapeLayerStrokesItsArcWithItsShadow) {
  auto ring = objc_new<CAShapeLayer>();
  ring->setFillColor(nullptr);
  ring->setStrokeColor(UIColor::whiteColor());
  ring->setLineWidth(4);
  // An unknown cap name is not stored; the layer reports the butt cap.
  ring->setLineCap("no such cap");
  EXPECT_EQ(ring->lineCap(), kCALineCapButt);
  ring->setShadowColor(UIColor::blackColor());
  ring->setShadowOffset({1, 1});
  ring->setShadowOpacity(1);
  // The right half of a circle of radius 10 about (20, 20), from the top.
  ring->setPath(UIBezierPath::bezierPathWithArcCenter_radius_startAngle_endAngle_clockwise(
      {20, 20}, 10, -M_PI / 2, M_PI / 2, true));
  // Opaque and at scale 1, so points and pixels agree in the reads below.
  UIGraphicsBeginImageContextWithOptions({40, 40}, true, 1);
  CGContextRef c = UIGraphicsGetCurrentContext();
  CGContextSetFillColorWithColor(c, UIColor::blueColor());
  CGContextFillRect(c, CGRectMake(0, 0, 40, 40));
  ring->drawInContext(c);
  // The image has to be taken before the context is ended, because ending it removes the current
  // context.
  Ref<UIImage> image = UIGraphicsGetImageFromCurrentImageContext();
  UIGraphicsEndImageContext();
  ASSERT_NE(image, nullptr);
  VipsImageRef pixels = image->pixels();
  // A width of 4 about radius 10 covers distances 8 to 12 from the center, so at row 20 the stroke
  // runs from x = 28 to 32.
  EXPECT_EQ(pixelAt(pixels, 30, 20), kWhite);                       // the arc's rightmost point
  EXPECT_EQ(pixelAt(pixels, 10, 20), kBlue);                        // the left half is not drawn
  EXPECT_EQ(pixelAt(pixels, 20, 20), kBlue);                        // no fill
  // This pixel's middle is about 12.7 from the arc's center, beyond the stroke, but about 11.6
  // from the shadow's center at (21, 21), within it.
  EXPECT_TRUE(fixtures::near(pixelAt(pixels, 32, 22), {0, 0, 0}));  // the shadow, down-right
}
