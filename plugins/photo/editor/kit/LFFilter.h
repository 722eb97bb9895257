// The 13 picture filters, 0 (none) to 12, each a simple colour matrix. Safe on any thread.
#pragma once

#include <string>

#include "platform/graphics/UIImage.h"

class LFFilter {
 public:
  static constexpr int kCount = 13;

  // The picture itself for type 0 or an unknown type; null when it cannot be decoded.
  static Ref<UIImage> apply(const Ref<UIImage>& image, int type);
  // Empty for type 0 and unknown types.
  static std::string name(int type);
};
