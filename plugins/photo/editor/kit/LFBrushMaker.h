// The mosaic brushes, made from the picture for a canvas (the picture fitted into the
// editing view, in points): blocks of 15 (mosaic), a blur of radius 5 (blurry) and a
// sideways smear. Safe on any thread; brushes are kept in the brush cache.
#pragma once

#include <string>

#include "platform/graphics/UIImage.h"

class LFBrushMaker {
 public:
  static constexpr int kMosaic = 0;
  static constexpr int kBlurry = 1;
  static constexpr int kSmear = 2;
  static constexpr int kMosaicScale = 15;
  static constexpr int kBlurRadius = 5;

  static std::string cacheKey(int kind, CGSize canvas);
  // From the cache, else made and cached; null when the picture cannot be decoded.
  static Ref<UIImage> brush(const Ref<UIImage>& picture, CGSize canvas, int kind);
};
