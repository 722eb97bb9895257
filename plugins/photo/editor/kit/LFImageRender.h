// The picture work of the editor's rendering, safe on any thread: one piece is the picture
// cut to the crop, turned by quarter turns, with the edit layers' overlay stretched over it.
#pragma once

#include <vector>

#include "platform/graphics/UIImage.h"

class LFImageRender {
 public:
  // `crop` in points of the picture, cut to the picture first; `radians` a multiple of a
  // quarter turn (clockwise on screen). Null when nothing is left or it cannot be decoded.
  static Ref<UIImage> piece(const Ref<UIImage>& image, CGRect crop, double radians,
                            const Ref<UIImage>& overlay);
  // Every frame of an animated picture through `piece`; the picture itself, unedited, as
  // soon as one frame gives nothing.
  static Ref<UIImage> pieces(const Ref<UIImage>& image, CGRect crop, double radians,
                             const Ref<UIImage>& overlay);
  // `overlay` scaled to fill `image` and drawn over it; null when either cannot be decoded.
  static Ref<UIImage> merge(const Ref<UIImage>& image, const Ref<UIImage>& overlay);
  // A copy held as decoded pixels, so that later drawing does not decode again; the image
  // itself when it cannot be decoded.
  static Ref<UIImage> decodedCopy(const Ref<UIImage>& image);
  // The picture upright and turned by the radians (quarter turns).
  static Ref<UIImage> turned(const Ref<UIImage>& image, double radians);
};
