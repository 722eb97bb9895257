/*
 * Shrinks a picture by its shorter side and encodes it as JPEG. The data call applies the size
 * rule, which works out a target and leaves the drawing to the scaling step. A null from one step
 * is passed on as null or nullopt, and no state is kept.
 */
#include "plugins/photo/UIImageCompress.h"

#include <cmath>

namespace {
constexpr double kShortSide = 1080;
}  // namespace

Ref<UIImage> UIImageCompress::imageWithOriginalImage(const Ref<UIImage>& image) {
  if (image == nullptr) return nullptr;
  const CGSize size = image->size();
  // One short side is enough to leave a picture alone: 3000 x 800 stays as it is.
  if (size.width < kShortSide || size.height < kShortSide) return image;
  const double ratio = size.width / size.height;
  // The shorter side becomes 1080: 4032 x 3024 has ratio 1.333 and gives 1440 x 1080, 3024 x 4032
  // has 0.75 and gives 1080 x 1440.
  if (ratio > 1) {
    return imageCompressWithImage_targetHeight_targetWidth(image, kShortSide, kShortSide * ratio);
  }
  return imageCompressWithImage_targetHeight_targetWidth(image, kShortSide / ratio, kShortSide);
}

Ref<UIImage> UIImageCompress::imageCompressWithImage_targetHeight_targetWidth(
    const Ref<UIImage>& image, double targetHeight, double targetWidth) {
  // Must come before the casts below, as converting a double that does not fit into a long is
  // undefined.
  if (image == nullptr || !std::isfinite(targetWidth) || !std::isfinite(targetHeight) ||
      targetWidth <= 0 || targetHeight <= 0 || targetWidth > 1e9 || targetHeight > 1e9) {
    return nullptr;
  }
  // A fractional side would otherwise lose its last, partly covered pixel column or row.
  const long width = static_cast<long>(std::ceil(targetWidth));
  const long height = static_cast<long>(std::ceil(targetHeight));
  Ref<UIImage> scaled = image->imageByScalingToPixelSize(width, height);
  if (scaled == nullptr) return nullptr;
  VipsImageRef pixels = scaled->pixels();
  return pixels != nullptr ? UIImage::imageWithPixels(pixels, 1) : nullptr;
}

Ref<UIImage> UIImageCompress::imageWithOriginalImage_quality(const Ref<UIImage>& image,
                                                             double quality) {
  auto bytes = dataWithOriginalImage_quality(image, quality);
  return bytes ? UIImage::imageWithData(std::move(*bytes)) : nullptr;
}

std::optional<ImageBytes> UIImageCompress::dataWithOriginalImage_quality(const Ref<UIImage>& image,
                                                                         double quality) {
  Ref<UIImage> ruled = imageWithOriginalImage(image);
  if (ruled == nullptr) return std::nullopt;
  return ruled->JPEGRepresentation(quality);
}
