#pragma once

#include <optional>

#include "platform/graphics/UIImage.h"

// The size rule applied to photos before they are written: the shorter side is capped at
// 1080 pixels (from 1080 on, so a 1080 side is redrawn too), the aspect kept, a fractional
// side rounded up; smaller pictures are left as they are. Any thread.
class UIImageCompress {
 public:
  // The same image when a side is below 1080; null only when the picture cannot be drawn.
  static Ref<UIImage> imageWithOriginalImage(const Ref<UIImage>& image);
  // Redrawn at exactly that size (sides rounded up), scale 1; null for a size outside the
  // pixel cap or an undecodable picture.
  static Ref<UIImage> imageCompressWithImage_targetHeight_targetWidth(const Ref<UIImage>& image,
                                                                      double targetHeight,
                                                                      double targetWidth);
  // The rule, then JPEG at `quality` (0...1), decoded again so that its losses show.
  static Ref<UIImage> imageWithOriginalImage_quality(const Ref<UIImage>& image, double quality);
  // The rule, then the JPEG bytes at `quality`.
  static std::optional<ImageBytes> dataWithOriginalImage_quality(const Ref<UIImage>& image,
                                                                 double quality);
};
