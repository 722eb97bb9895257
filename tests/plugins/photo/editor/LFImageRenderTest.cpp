/*
 * Checks cutting, turning and overlaying of pictures by comparing sizes and single pixels of the
 * result. The source has differently coloured quarters, so one pixel near a corner tells which
 * part landed there. Still pictures go through the single-piece function, animated ones through
 * the function that treats their frames together.
 */
#include "plugins/photo/editor/kit/LFImageRender.h"

#include <gtest/gtest.h>

#include <numbers>

#include "platform/graphics/UIGraphics.h"
#include "tests/plugins/photo/editor/EditorFixture.h"

namespace {

using editor_fixtures::quartersImage;

class LFImageRenderTest : public EditorFixture {};

fixtures::Rgb at(const Ref<UIImage>& image, int x, int y) {
  return fixtures::pixelAt(image->pixels(), x, y);
}

TEST_F(LFImageRenderTest, APieceIsTheCropTurnedByQuarterTurns) {
  auto picture = quartersImage(400, 300);
  struct Case {
    CGRect crop;
    double radians;
    long width, height;
    fixtures::Rgb topLeft;
  };
  const double quarter = std::numbers::pi / 2;
  // A positive quarter turns clockwise: the bottom-left blue comes to the top-left and 400x300
  // becomes 300x400. Three quarters bring the top-right green there. The last crop keeps 400 - 300
  // by 300 - 200, so 100x100.
  const Case cases[] = {
      {{{200, 0}, {200, 150}}, 0, 200, 150, editor_fixtures::kGreen},
      {{{0, 0}, {400, 300}}, quarter, 300, 400, fixtures::kBlue},
      {{{0, 0}, {400, 300}}, 3 * quarter, 300, 400, editor_fixtures::kGreen},
      {{{0, 0}, {400, 300}}, 2 * quarter, 400, 300, editor_fixtures::kYellow},
      // Beyond the picture: cut to it.
      {{{300, 200}, {500, 500}}, 0, 100, 100, editor_fixtures::kYellow},
  };
  for (const Case& c : cases) {
    auto piece = LFImageRender::piece(picture, c.crop, c.radians, nullptr);
    ASSERT_NE(piece, nullptr);
    EXPECT_EQ(piece->pixelWidth(), c.width);
    EXPECT_EQ(piece->pixelHeight(), c.height);
    EXPECT_TRUE(fixtures::near(at(piece, 2, 2), c.topLeft)) << c.radians;
  }
  // A crop wholly outside the picture has nothing to cut and gives null, not an empty image.
  EXPECT_EQ(LFImageRender::piece(picture, {{500, 500}, {10, 10}}, 0, nullptr), nullptr);
}

TEST_F(LFImageRenderTest, TheOverlayIsStretchedOverThePiece) {
  UIGraphicsBeginImageContextWithOptions({10, 10}, false, 1);
  CGContextRef c = UIGraphicsGetCurrentContext();
  CGContextSetRGBFillColor(c, 1, 1, 1, 1);
  // Just the left half is painted; the rest stays clear. Stretched from 10x10 to 400x300, the
  // white part covers x 0 to 199.
  CGContextFillRect(c, {{0, 0}, {5, 10}});
  // The image has to be taken before the context ends, since it is read from the current context.
  auto overlay = UIGraphicsGetImageFromCurrentImageContext();
  UIGraphicsEndImageContext();
  auto piece = LFImageRender::piece(quartersImage(400, 300), {{0, 0}, {400, 300}}, 0, overlay);
  ASSERT_NE(piece, nullptr);
  EXPECT_TRUE(fixtures::near(at(piece, 1, 1), {255, 255, 255}));               // under the overlay
  EXPECT_TRUE(fixtures::near(at(piece, 390, 290), editor_fixtures::kYellow));  // clear part
}

TEST_F(LFImageRenderTest, AnimatedPicturesGiveEveryFrameOrStayUnedited) {
  auto frame = quartersImage(40, 30);
  auto animated = UIImage::animatedImageWithImages_duration({frame, frame, frame}, 0.3);
  auto cut = LFImageRender::pieces(animated, {{0, 0}, {20, 15}}, 0, nullptr);
  // The result is again one animated picture: three frames, cut alike to 20x15, and the unchanged
  // total duration.
  ASSERT_NE(cut, nullptr);
  ASSERT_EQ(cut->images().size(), 3u);
  EXPECT_EQ(cut->images()[2]->pixelWidth(), 20);
  EXPECT_DOUBLE_EQ(cut->duration(), 0.3);
  // A crop that leaves nothing of a frame: the picture comes back as it was.
  EXPECT_EQ(LFImageRender::pieces(animated, {{100, 100}, {10, 10}}, 0, nullptr), animated);
}

}  // namespace
