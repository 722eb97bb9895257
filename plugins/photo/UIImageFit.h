#pragma once

#include "platform/graphics/UIImage.h"

// The crop result made to the page's exact size: a picture of `size` points at the source's
// scale with the source scaled by the smaller of the two ratios, its size rounded to whole
// points, and centred (transparent around it). Any thread.
class UIImageFit {
 public:
  // The image itself when it already has that size; null for an empty size or no image.
  static Ref<UIImage> imageByFittingImage_toSize(const Ref<UIImage>& image, CGSize size);
};
