// A picture's pixels as plain 8-bit bands in memory, for the editor's small pixel work
// (brushes, colour matrices), and back. Safe on any thread.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/graphics/UIImage.h"

struct LFPixelBuffer {
  int width = 0;
  int height = 0;
  int bands = 0;
  std::vector<std::uint8_t> data;

  // Empty when the picture cannot be decoded or is not 8-bit.
  static LFPixelBuffer of(const Ref<UIImage>& image);
  Ref<UIImage> image(double scale = 1) const;
  bool empty() const { return data.empty(); }
  std::uint8_t* at(int x, int y) {
    return data.data() + (static_cast<std::size_t>(y) * width + x) * bands;
  }
};
