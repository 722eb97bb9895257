/*
 * Draws the check mark on first request and keeps its PNG bytes for the life of the process;
 * imageNamed builds its image from those bytes.
 */
#include "host/MVRResourceBundle.h"

#include "platform/graphics/CGContext.h"
#include "platform/graphics/UIGraphics.h"

namespace {

constexpr double kMarkSize = 22;  // points
constexpr double kMarkScale = 2;  // pixels a point

ImageBytes drawSelectedMark() {
  // 22 points at scale 2 make a 44 by 44 pixel bitmap; false keeps it non-opaque, so the area
  // around the stroke stays transparent.
  UIGraphicsBeginImageContextWithOptions(CGSizeMake(kMarkSize, kMarkSize), false, kMarkScale);
  CGContextRef context = UIGraphicsGetCurrentContext();
  CGContextSetRGBStrokeColor(context, 0, 0.48, 1, 1);  // the system's tint blue
  CGContextSetLineWidth(context, 2.5);
  CGContextSetLineCap(context, kCGLineCapRound);
  CGContextSetLineJoin(context, kCGLineJoinRound);
  CGContextBeginPath(context);
  CGContextMoveToPoint(context, 4, 11.5);
  CGContextAddLineToPoint(context, 9, 16.5);
  CGContextAddLineToPoint(context, 18, 6);
  CGContextStrokePath(context);
  Ref<UIImage> image = UIGraphicsGetImageFromCurrentImageContext();
  // Must follow the image capture, which reads the current context.
  UIGraphicsEndImageContext();
  return UIImagePNGRepresentation(image).value_or(ImageBytes{});
}

}  // namespace

bool MVRResourceBundle::isBundlePath(const std::string& path) {
  // Searching back from position 0 can match only at the start, which makes this a prefix test.
  return path.rfind(kPrefix, 0) == 0;
}

Ref<UIImage> MVRResourceBundle::imageNamed(const std::string& path) {
  if (path != kSelectedMark) return nullptr;
  return UIImage::imageWithData(selectedMarkPNG());
}

const ImageBytes& MVRResourceBundle::selectedMarkPNG() {
  static const ImageBytes png = drawSelectedMark();
  return png;
}
