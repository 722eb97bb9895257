/*
 * Draws small scenes and checks single pixels to fix the behaviour of the drawing functions, the
 * stack of current contexts, and content placement. Most drawing tests paint on a Canvas through
 * its context and compare sampled colours within a tolerance. The UIGraphics tests begin an image
 * context, draw through whichever context is current, take an image and end the context; begin and
 * end calls have to pair up, as do push and pop. Sample points are pixel indices from the top
 * left, so they differ from points when the scale is not 1.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "platform/graphics/CGContext.h"
#include "platform/graphics/UIGraphics.h"
#include "platform/graphics/UIImage.h"
#include "platform/graphics/UIViewContentMode.h"
#include "tests/platform/graphics/Canvas.h"
#include "tests/support/ImageFixtures.h"

namespace {

using canvas::Canvas;
using canvas::kBlue;
using canvas::kClear;
using canvas::kRed;
using canvas::near;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

TEST(CGContext, FillsStrokesAndClearsRectangles) {
  Canvas canvas(20, 20);
  CGContextSetRGBFillColor(canvas.c(), 1, 0, 0, 1);
  CGContextFillRect(canvas.c(), CGRectMake(2, 2, 8, 8));
  CGContextSetStrokeColorWithColor(canvas.c(), UIColor::blueColor());
  // Half the line width falls on either side of the edge: the band covers 11 to 13 and 17 to 19.
  // Pixel 12 is therefore painted, 15 is inside the frame and 19 is just beyond it.
  CGContextStrokeRectWithWidth(canvas.c(), CGRectMake(12, 12, 6, 6), 2);
  CGContextClearRect(canvas.c(), CGRectMake(4, 4, 2, 2));

  EXPECT_TRUE(near(canvas.at(3, 3), kRed));
  EXPECT_TRUE(near(canvas.at(5, 5), kClear));
  EXPECT_TRUE(near(canvas.at(19, 19), kClear));
  EXPECT_TRUE(near(canvas.at(12, 15), kBlue));   // on the stroked edge
  EXPECT_TRUE(near(canvas.at(15, 15), kClear));  // inside it
}

TEST(CGContext, PathsFillByRuleStrokeDashedAndArcTheScreenWay) {
  Canvas canvas(40, 40);
  CGContextSetRGBFillColor(canvas.c(), 1, 0, 0, 1);
  // A square with a square hole under even-odd.
  CGContextAddRect(canvas.c(), CGRectMake(0, 0, 12, 12));
  // Both squares enclose the hole, an even number, so the even-odd rule leaves it empty. Under the
  // winding rule two squares drawn in the same direction would fill it.
  CGContextAddRect(canvas.c(), CGRectMake(4, 4, 4, 4));
  EXPECT_FALSE(CGContextIsPathEmpty(canvas.c()));
  CGContextEOFillPath(canvas.c());
  // Painting uses up the path. If it did not, the squares would be painted again with the pie
  // below.
  EXPECT_TRUE(CGContextIsPathEmpty(canvas.c()));
  EXPECT_TRUE(near(canvas.at(1, 1), kRed));
  EXPECT_TRUE(near(canvas.at(6, 6), kClear));

  // A quarter pie from 0 to pi/2, angles growing: below and right of the centre on screen.
  CGContextMoveToPoint(canvas.c(), 30, 10);
  // The path already stands at the centre, so the arc is joined to it by a line and closing the
  // path leads back there. The two samples lie at mirrored places below and above the centre; with
  // angles growing the other way their colours would swap.
  CGContextAddArc(canvas.c(), 30, 10, 8, 0, M_PI / 2, 0);
  CGContextClosePath(canvas.c());
  CGContextFillPath(canvas.c());
  EXPECT_TRUE(near(canvas.at(33, 13), kRed));
  EXPECT_TRUE(near(canvas.at(33, 7), kClear));

  // Four on and four off from x = 0 paints 0 to 4 and 8 to 12, so pixels 1 and 9 are blue and 5
  // falls in the gap. The line is 2 wide and covers rows 29 and 30.
  const double dash[] = {4, 4};
  CGContextSetLineDash(canvas.c(), 0, dash, 2);
  CGContextSetLineWidth(canvas.c(), 2);
  CGContextSetRGBStrokeColor(canvas.c(), 0, 0, 1, 1);
  CGContextMoveToPoint(canvas.c(), 0, 30);
  CGContextAddLineToPoint(canvas.c(), 40, 30);
  CGContextStrokePath(canvas.c());
  EXPECT_TRUE(near(canvas.at(1, 30), kBlue));
  EXPECT_TRUE(near(canvas.at(5, 30), kClear));
  EXPECT_TRUE(near(canvas.at(9, 30), kBlue));
}

TEST(CGContext, RectangleFillsKeepTheCurrentPath) {
  Canvas canvas(10, 10);
  CGContextSetRGBFillColor(canvas.c(), 1, 0, 0, 1);
  CGContextAddRect(canvas.c(), CGRectMake(0, 0, 2, 2));
  // This must not add to the pending path or consume it; the square added before is still there
  // for CGContextFillPath to paint.
  CGContextFillRect(canvas.c(), CGRectMake(8, 8, 2, 2));
  EXPECT_FALSE(CGContextIsPathEmpty(canvas.c()));
  CGContextFillPath(canvas.c());
  EXPECT_TRUE(near(canvas.at(1, 1), kRed));
  EXPECT_TRUE(near(canvas.at(5, 5), kClear));
}

TEST(CGContext, SaveAndRestoreCoverColoursTransformAlphaAndClip) {
  Canvas canvas(20, 20);
  CGContextSetRGBFillColor(canvas.c(), 1, 0, 0, 1);
  CGContextSaveGState(canvas.c());
  CGContextSetRGBFillColor(canvas.c(), 0, 0, 1, 1);
  CGContextSetAlpha(canvas.c(), 0.5);
  CGContextTranslateCTM(canvas.c(), 10, 0);
  // The clip is given in the translated coordinates, so on the canvas it spans x from 10 to 12.
  // The larger fill that follows is cut down to it.
  CGContextClipToRect(canvas.c(), CGRectMake(0, 0, 2, 2));
  CGContextFillRect(canvas.c(), CGRectMake(0, 0, 10, 10));
  CGContextRestoreGState(canvas.c());
  CGContextRestoreGState(canvas.c());  // unbalanced: ignored
  // Comes out opaque red at its plain coordinates only if the colour, alpha, translation and clip
  // have all been put back.
  CGContextFillRect(canvas.c(), CGRectMake(0, 10, 10, 10));

  EXPECT_TRUE(near(canvas.at(11, 1), {0, 0, 255, 128}));
  EXPECT_TRUE(near(canvas.at(14, 4), kClear));  // outside the clip
  EXPECT_TRUE(near(canvas.at(1, 1), kClear));   // translated away
  EXPECT_TRUE(near(canvas.at(5, 15), kRed));
  EXPECT_EQ(CGContextGetCTM(canvas.c()), CGAffineTransformIdentity);
}

TEST(CGContext, TransformsMapPointsToPixelsAndRefuseWhatWouldBreakTheContext) {
  Canvas canvas(20, 20, 2);                    // two pixels per point
  // A zero scale would flatten the drawing and has no inverse. Cairo puts a context given such a
  // matrix into an error state, after which nothing more is drawn.
  CGContextScaleCTM(canvas.c(), 0, 1);         // not invertible: ignored
  CGContextTranslateCTM(canvas.c(), kNaN, 0);  // ignored
  CGContextSetLineWidth(canvas.c(), kNaN);
  CGContextMoveToPoint(canvas.c(), kNaN, 1);
  CGContextFillRect(canvas.c(), CGRectMake(kNaN, 0, 1, 1));
  // The matrix includes the canvas's own two pixels per point, and none of the refused calls has
  // altered it.
  EXPECT_EQ(CGContextGetCTM(canvas.c()), CGAffineTransformMakeScale(2, 2));

  CGContextSetRGBFillColor(canvas.c(), 1, 0, 0, 1);
  // One point covers two pixels each way: points 1 to 2 are pixels 2 and 3, and pixel 4 is the
  // first one outside.
  CGContextFillRect(canvas.c(), CGRectMake(1, 1, 1, 1));
  EXPECT_TRUE(near(canvas.at(2, 2), kRed));
  EXPECT_TRUE(near(canvas.at(3, 3), kRed));
  EXPECT_TRUE(near(canvas.at(4, 4), kClear));

  // A quarter turn about the origin takes x onto y (y down): a rect right of the origin
  // lands below it.
  CGContextRotateCTM(canvas.c(), M_PI / 2);
  // The turn takes (x, y) to (-y, x), so x from 5 to 7 and y from -1 to 0 become x from 0 to 1 and
  // y from 5 to 7. In pixels that is columns 0 and 1, rows 10 to 13.
  CGContextFillRect(canvas.c(), CGRectMake(5, -1, 2, 1));
  EXPECT_TRUE(near(canvas.at(1, 11), kRed));
  EXPECT_TRUE(near(canvas.at(11, 1), kClear));
}

TEST(CGContext, NullContextsAndGradientsAreHarmless) {
  CGContextFillRect(nullptr, CGRectMake(0, 0, 1, 1));
  CGContextSaveGState(nullptr);
  EXPECT_TRUE(CGContextIsPathEmpty(nullptr));
  // An empty colour list gives no gradient, so a caller can end up passing null to the drawing
  // call below.
  EXPECT_EQ(CGGradientCreateWithColors({}), nullptr);
  Canvas canvas(4, 4);
  CGContextDrawLinearGradient(canvas.c(), nullptr, {0, 0}, {4, 0}, 0);
  CGContextDrawImage(canvas.c(), CGRectMake(0, 0, 4, 4), nullptr);
  EXPECT_TRUE(near(canvas.at(1, 1), kClear));
}

TEST(CGContext, LinearGradientsPaintTheirBandAndExtendOnlyWhenAsked) {
  auto gradient = CGGradientCreateWithColors({UIColor::redColor(), UIColor::blueColor()});
  Canvas plain(40, 4);
  // The band runs from x = 10 to 30 and, with no options, the outside stays clear. The wider
  // tolerance allows for pixels being sampled at their middle: pixel 10 is at 10.5, already 2.5%
  // of the way to blue.
  CGContextDrawLinearGradient(plain.c(), gradient, {10, 0}, {30, 0}, 0);
  EXPECT_TRUE(near(plain.at(10, 1), kRed, 20));
  EXPECT_TRUE(near(plain.at(20, 1), {128, 0, 128, 255}, 20));
  EXPECT_TRUE(near(plain.at(29, 1), kBlue, 20));
  EXPECT_TRUE(near(plain.at(2, 1), kClear));
  EXPECT_TRUE(near(plain.at(37, 1), kClear));

  Canvas before(40, 4);
  // The first option extends the start colour to the left and has no effect past the end.
  CGContextDrawLinearGradient(before.c(), gradient, {10, 0}, {30, 0},
                              kCGGradientDrawsBeforeStartLocation);
  EXPECT_TRUE(near(before.at(2, 1), kRed));
  EXPECT_TRUE(near(before.at(37, 1), kClear));

  // Vertical, both sides extended.
  Canvas extended(4, 40);
  CGContextDrawLinearGradient(
      extended.c(), gradient, {0, 10}, {0, 30},
      kCGGradientDrawsBeforeStartLocation | kCGGradientDrawsAfterEndLocation);
  EXPECT_TRUE(near(extended.at(1, 2), kRed));
  EXPECT_TRUE(near(extended.at(1, 37), kBlue));
}

// Top half red, bottom half blue, drawn through an image context.
Ref<UIImage> topRedBottomBlue() {
  UIGraphicsBeginImageContextWithOptions(CGSizeMake(4, 4), false, 1);
  CGContextRef c = UIGraphicsGetCurrentContext();
  CGContextSetFillColorWithColor(c, UIColor::redColor());
  CGContextFillRect(c, CGRectMake(0, 0, 4, 2));
  CGContextSetFillColorWithColor(c, UIColor::blueColor());
  CGContextFillRect(c, CGRectMake(0, 2, 4, 2));
  // The image has to be taken before the context ends, because it is made from whichever context
  // is current.
  Ref<UIImage> image = UIGraphicsGetImageFromCurrentImageContext();
  UIGraphicsEndImageContext();
  return image;
}

TEST(CGContext, ImagesDrawUprightThroughUIImageAndFlippedThroughTheContext) {
  Ref<UIImage> image = topRedBottomBlue();
  ASSERT_TRUE(image);
  Canvas canvas(40, 20);
  // drawInRect has no context parameter and draws into the current one, so the canvas must be
  // pushed first. CGContextDrawImage is handed its context and does not need this.
  UIGraphicsPushContext(canvas.c());
  image->drawInRect(CGRectMake(0, 0, 20, 20));
  UIGraphicsPopContext();
  // Core Graphics places images with y pointing up, so in a context with y pointing down the
  // picture lands upside down: blue at row 2 and red at row 17.
  CGContextDrawImage(canvas.c(), CGRectMake(20, 0, 20, 20), image);
  EXPECT_TRUE(near(canvas.at(10, 2), kRed));
  EXPECT_TRUE(near(canvas.at(10, 17), kBlue));
  EXPECT_TRUE(near(canvas.at(30, 2), kBlue));
  EXPECT_TRUE(near(canvas.at(30, 17), kRed));
  EXPECT_EQ(UIGraphicsGetCurrentContext(), nullptr);
}

TEST(UIGraphics, ImageContextsNestAtTheirScaleAndRefuseEmptySizes) {
  UIGraphicsBeginImageContextWithOptions(CGSizeMake(3, 2), true, 2);
  CGContextRef outer = UIGraphicsGetCurrentContext();
  ASSERT_NE(outer, nullptr);

  // An empty size still takes a place on the stack, but without a context. The current context is
  // therefore null rather than the outer one, and the matching end call removes this entry and not
  // the outer one.
  UIGraphicsBeginImageContextWithOptions(CGSizeMake(0, 5), false, 1);
  EXPECT_EQ(UIGraphicsGetCurrentContext(), nullptr);
  EXPECT_EQ(UIGraphicsGetImageFromCurrentImageContext(), nullptr);
  // The top entry came from a begin call, so it has to survive this; otherwise the end call after
  // it would remove the outer context.
  UIGraphicsPopContext();  // pops only pushed contexts
  UIGraphicsEndImageContext();
  EXPECT_EQ(UIGraphicsGetCurrentContext(), outer);

  Ref<UIImage> image = UIGraphicsGetImageFromCurrentImageContext();
  UIGraphicsEndImageContext();
  ASSERT_TRUE(image);
  EXPECT_EQ(image->size(), CGSizeMake(3, 2));
  EXPECT_EQ(image->scale(), 2);
  // 3 by 2 points at scale 2 make 6 by 4 pixels, which puts the pixel sampled below, (5, 3), in
  // the last corner.
  EXPECT_EQ(image->pixelWidth(), 6);
  // Opaque contexts start white and have no alpha band.
  ASSERT_TRUE(image->pixels());
  EXPECT_EQ(vips_image_get_bands(image->pixels().get()), 3);
  EXPECT_EQ(fixtures::pixelAt(image->pixels(), 5, 3), (fixtures::Rgb{255, 255, 255}));

  UIGraphicsEndImageContext();  // none left: nothing happens
  EXPECT_EQ(UIGraphicsGetCurrentContext(), nullptr);
  // A size that is not a number is treated like an empty one: a place on the stack but no context,
  // so it still needs its end call.
  UIGraphicsBeginImageContextWithOptions(CGSizeMake(kNaN, 1), false, 1);
  EXPECT_EQ(UIGraphicsGetCurrentContext(), nullptr);
  UIGraphicsEndImageContext();
}

std::string bytesOf(const VipsImageRef& pixels) {
  size_t length = 0;
  // The call returns a new buffer that belongs to the caller, so the bytes are copied into the
  // string before g_free releases it.
  void* memory = vips_image_write_to_memory(pixels.get(), &length);
  std::string bytes(static_cast<const char*>(memory), length);
  g_free(memory);
  return bytes;
}

std::string surfaceBytes(const Canvas& canvas) {
  // Cairo may hold back drawing, so it must be flushed before the pixel memory is read directly.
  cairo_surface_flush(canvas.surface.get());
  const auto* data =
      reinterpret_cast<const char*>(cairo_image_surface_get_data(canvas.surface.get()));
  // The length is passed because pixel data contains zero bytes. Whole rows are taken by stride,
  // so two results are comparable only for surfaces of the same size and format.
  return std::string(data, cairo_image_surface_get_stride(canvas.surface.get()) *
                               cairo_image_surface_get_height(canvas.surface.get()));
}

// An image that keeps the context's bitmap gives every consumer the bytes a converted copy
// gives: pixels, both encodings, a crop, and what it draws (premultiplied pixels come back
// unchanged through straight ones, translucent and cleared pixels included).
TEST(UIGraphics, TakenImagesKeepTheBitmapAndAnswerWhatACopyAnswers) {
  for (bool opaque : {false, true}) {
    SCOPED_TRACE(opaque ? "opaque" : "transparent");
    UIGraphicsBeginImageContextWithOptions(CGSizeMake(6, 4), opaque, 1);
    CGContextRef c = UIGraphicsGetCurrentContext();
    CGContextSetFillColorWithColor(c, UIColor::redColor());
    CGContextFillRect(c, CGRectMake(0, 0, 4, 4));
    CGContextSetRGBFillColor(c, 0.1, 0.5, 0.9, 0.37);
    // The translucent rectangle lies half over red and half over the bare background, so one scene
    // has blended, see-through and solid pixels.
    CGContextFillRect(c, CGRectMake(2, 1, 4, 2));
    CGContextClearRect(c, CGRectMake(5, 3, 1, 1));
    // The copy has to come first, because the taking call below ends the context and leaves
    // nothing to copy from.
    Ref<UIImage> copy = UIGraphicsGetImageFromCurrentImageContext();
    Ref<UIImage> taken = UIGraphicsEndImageContextTakingImage();
    EXPECT_EQ(UIGraphicsGetCurrentContext(), nullptr);
    ASSERT_TRUE(copy && taken);
    EXPECT_EQ(taken->size(), copy->size());
    EXPECT_EQ(bytesOf(taken->pixels()), bytesOf(copy->pixels()));
    EXPECT_EQ(taken->PNGRepresentation(), copy->PNGRepresentation());
    EXPECT_EQ(taken->JPEGRepresentation(0.8), copy->JPEGRepresentation(0.8));
    // The crop starts at (1, 1) instead of the origin, so a crop that ignored its offset in the
    // kept bitmap would give different bytes.
    const CGRect part = CGRectMake(1, 1, 4, 3);
    EXPECT_EQ(bytesOf(taken->imageByCroppingToRect(part)->pixels()),
              bytesOf(copy->imageByCroppingToRect(part)->pixels()));
    Canvas fromCopy(6, 4), fromTaken(6, 4);
    CGContextDrawImage(fromCopy.c(), CGRectMake(0, 0, 6, 4), copy);
    CGContextDrawImage(fromTaken.c(), CGRectMake(0, 0, 6, 4), taken);
    EXPECT_EQ(surfaceBytes(fromTaken), surfaceBytes(fromCopy));
  }
}

TEST(UIGraphics, TakingEndsOnlyImageContexts) {
  // With no context on the stack there is nothing to end, and the result is null.
  EXPECT_EQ(UIGraphicsEndImageContextTakingImage(), nullptr);
  Canvas canvas(2, 2);
  UIGraphicsPushContext(canvas.c());
  // The empty context on top yields no image, yet taking still removes it, which makes the canvas
  // current again.
  UIGraphicsBeginImageContextWithOptions(CGSizeMake(0, 5), false, 1);
  EXPECT_EQ(UIGraphicsEndImageContextTakingImage(), nullptr);
  EXPECT_EQ(UIGraphicsGetCurrentContext(), canvas.c());
  // The top entry is now a pushed context. Taking returns null and leaves it in place, so the pop
  // below is still needed.
  EXPECT_EQ(UIGraphicsEndImageContextTakingImage(), nullptr);
  EXPECT_EQ(UIGraphicsGetCurrentContext(), canvas.c());
  UIGraphicsPopContext();
}

TEST(UIViewContentMode, PlacesContentInBounds) {
  // The spare room is 80 by 40. Centred content moves by half of it, to (10 + 40, 10 + 20) = (50,
  // 30), and bottom right by all of it, to (90, 50). Aspect fit scales by 5 and happens to fill
  // the bounds exactly. The unknown mode 99 also gives the bounds.
  const CGRect bounds = CGRectMake(10, 10, 100, 50);
  const CGSize size{20, 10};
  const struct {
    UIViewContentMode mode;
    CGRect expected;
  } cases[] = {
      {UIViewContentModeScaleToFill, bounds},
      {UIViewContentModeScaleAspectFit, CGRectMake(10, 10, 100, 50)},
      {UIViewContentModeCenter, CGRectMake(50, 30, 20, 10)},
      {UIViewContentModeTopLeft, CGRectMake(10, 10, 20, 10)},
      {UIViewContentModeBottomRight, CGRectMake(90, 50, 20, 10)},
      {UIViewContentModeTop, CGRectMake(50, 10, 20, 10)},
      {UIViewContentModeLeft, CGRectMake(10, 30, 20, 10)},
      {99, bounds},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    EXPECT_EQ(UIViewContentModeRect(c.mode, size, bounds), c.expected);
  }
  // The width could grow 10 times but the height only once. Fit takes the smaller factor and
  // centres the 10 wide result at 10 + 45 = 55. Fill takes the larger and gets 100 by 500, centred
  // at 10 + (50 - 500) / 2 = -215, so it sticks out above and below.
  const CGSize tall{10, 50};
  EXPECT_EQ(UIViewContentModeRect(UIViewContentModeScaleAspectFit, tall, bounds),
            CGRectMake(55, 10, 10, 50));
  EXPECT_EQ(UIViewContentModeRect(UIViewContentModeScaleAspectFill, tall, bounds),
            CGRectMake(10, -215, 100, 500));
  // Content without a size falls back to the bounds, even in a mode that does not scale.
  EXPECT_EQ(UIViewContentModeRect(UIViewContentModeCenter, CGSizeZero, bounds), bounds);
}

}  // namespace
