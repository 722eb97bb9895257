// The host's image category used by image compression: when to reduce, decoding scaled
// to a width, normalising orientation, rotating into a size, and clipping.
#pragma once

#include "platform/graphics/UIImage.h"

class UIImageCompress {
 public:
  // Images wider than this (in pixels) are decoded again at this width before any work.
  static constexpr long kReducedWidth = 4096;

  // `shouldCompress`: wider than the reduced width.
  static bool shouldCompress(const Ref<UIImage>& image);
  // `imageFromeData:scaleToWidth:`: decoded upright at the width (points, scale 1) with
  // the height in proportion, shrinking while decoding; null when that fails.
  static Ref<UIImage> imageFromeData_scaleToWidth(ImageBytes data, double width);
  // The same for an image already made from its data: it decodes from those bytes, so the
  // compressor need not hand a second copy of a large file to `imageFromeData:scaleToWidth:`.
  static Ref<UIImage> imageScaledToWidth(const Ref<UIImage>& image, double width);
  // `adjustOrientationUp`: the image shown upright, orientation Up.
  static Ref<UIImage> adjustOrientationUp(const Ref<UIImage>& image);
  // `rotationWithAngle:withZoom:`: scaled to the zoom size (points), then turned clockwise
  // by the angle in degrees. Null unless the angle is a multiple of 90 and the size positive.
  static Ref<UIImage> rotationWithAngle_withZoom(const Ref<UIImage>& image, long angle,
                                                 CGSize zoom);
  // The rectangle (points) cut with the image's bounds; null when nothing is left, which
  // compression answers as an image that clipping could not produce.
  static Ref<UIImage> clipToRect(const Ref<UIImage>& image, CGRect rect);
};
