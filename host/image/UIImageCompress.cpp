/*
 * Wraps the image operations of compression with checks on their input, answering null where a
 * step cannot be done. Lengths are turned into whole pixel counts before any scaling, and a count
 * of 0 marks an unusable length.
 */
#include "host/image/UIImageCompress.h"

#include <algorithm>
#include <cmath>

namespace {

// Points to whole pixels; 0 when the length is not a positive finite number.
long pixelsOf(double points, double scale) {
  // The range is checked before the cast, so NaN, infinities and huge values never reach it. 100
  // points at scale 2 give 200.
  double pixels = std::round(points * scale);
  if (!std::isfinite(pixels) || pixels < 1 || pixels > 1e9) return 0;
  return static_cast<long>(pixels);
}

}  // namespace

bool UIImageCompress::shouldCompress(const Ref<UIImage>& image) {
  return image && image->pixelWidth() > kReducedWidth;
}

Ref<UIImage> UIImageCompress::imageFromeData_scaleToWidth(ImageBytes data, double width) {
  // Checked first, so that an unusable width costs no image creation.
  if (pixelsOf(width, 1) == 0) return nullptr;
  return imageScaledToWidth(UIImage::imageWithData(std::move(data)), width);
}

Ref<UIImage> UIImageCompress::imageScaledToWidth(const Ref<UIImage>& image, double width) {
  long targetWidth = pixelsOf(width, 1);
  if (targetWidth == 0 || !image) return nullptr;
  // The product is taken in floating point to keep the proportion: 8000 by 6000 at width 4096
  // gives 3072. The minimum of 1 keeps a very flat image from rounding to no height.
  double height = std::max(1.0, std::round(static_cast<double>(targetWidth) * image->pixelHeight() /
                                           image->pixelWidth()));
  return image->imageByScalingToPixelSize(targetWidth, static_cast<long>(height));
}

Ref<UIImage> UIImageCompress::adjustOrientationUp(const Ref<UIImage>& image) {
  return image ? image->imageByOrientingUp() : nullptr;
}

Ref<UIImage> UIImageCompress::rotationWithAngle_withZoom(const Ref<UIImage>& image, long angle,
                                                         CGSize zoom) {
  if (!image || angle % 90 != 0) return nullptr;
  long width = pixelsOf(zoom.width, image->scale());
  long height = pixelsOf(zoom.height, image->scale());
  if (width == 0 || height == 0) return nullptr;
  auto scaled = image->imageByScalingToPixelSize(width, height);
  if (!scaled) return nullptr;
  // The zoom size applies before the turn, so 200 by 100 turned by 90 degrees ends as 100 by 200.
  // Whole circles drop out: 450 degrees is one quarter turn, and -90 is passed on as -1.
  return scaled->imageByRotatingQuarterTurns(static_cast<int>((angle / 90) % 4));
}

Ref<UIImage> UIImageCompress::clipToRect(const Ref<UIImage>& image, CGRect rect) {
  return image ? image->imageByCroppingToRect(rect) : nullptr;
}
