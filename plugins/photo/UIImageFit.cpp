/*
 * Fits a whole picture into a canvas of fixed size by redrawing it in an image context, with
 * nothing cut off.
 */
#include "plugins/photo/UIImageFit.h"

#include <algorithm>
#include <cmath>

#include "platform/graphics/UIGraphics.h"

Ref<UIImage> UIImageFit::imageByFittingImage_toSize(const Ref<UIImage>& image, CGSize size) {
  // The negated comparisons also turn away NaN, which "<= 0" would let through.
  if (image == nullptr || !(size.width > 0) || !(size.height > 0)) return nullptr;
  const CGSize source = image->size();
  if (source.width == size.width && source.height == size.height) return image;
  if (!(source.width > 0) || !(source.height > 0)) return nullptr;
  // The smaller ratio keeps both sides inside: 400 x 200 into 100 x 100 takes 0.25, giving 100 x
  // 50 drawn at y 25.
  const double ratio = std::min(size.width / source.width, size.height / source.height);
  const double width = std::round(source.width * ratio);
  const double height = std::round(source.height * ratio);
  UIGraphicsBeginImageContextWithOptions(size, false, image->scale());
  image->drawInRect(
      CGRectMake((size.width - width) / 2, (size.height - height) / 2, width, height));
  Ref<UIImage> fitted = UIGraphicsGetImageFromCurrentImageContext();
  UIGraphicsEndImageContext();
  return fitted;
}
