// A small Cairo surface with a drawing context over it, read back pixel by pixel.
#pragma once

#include <cairo.h>

#include <array>
#include <cstdint>
#include <cstdlib>

#include "platform/graphics/CGContext.h"
#include "platform/graphics/CairoPixels.h"

namespace canvas {

using Rgba = std::array<int, 4>;
// Components run red, green, blue, alpha, each from 0 to 255.
inline constexpr Rgba kClear{0, 0, 0, 0};
inline constexpr Rgba kRed{255, 0, 0, 255};
inline constexpr Rgba kBlue{0, 0, 255, 255};

// Straight (not premultiplied) components.
inline Rgba pixel(cairo_surface_t* surface, int x, int y) {
  // Drawing may still be pending in Cairo, so it is flushed before the memory is read directly.
  cairo_surface_flush(surface);
  const unsigned char* data = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  // The stride counts bytes, so the row offset is added before the cast and x then steps in whole
  // 32-bit pixels.
  const std::uint32_t p = reinterpret_cast<const std::uint32_t*>(data + y * stride)[x];
  const int a = static_cast<int>(p >> 24);
  // Division truncates: 64 at alpha 128 becomes 127. Alpha 0 would divide by zero, so it reads as
  // 0.
  auto straight = [a](std::uint32_t v) { return a == 0 ? 0 : static_cast<int>(v * 255 / a); };
  return {straight((p >> 16) & 0xff), straight((p >> 8) & 0xff), straight(p & 0xff), a};
}

inline bool near(const Rgba& a, const Rgba& b, int tolerance = 8) {
  for (int i = 0; i < 4; ++i) {
    if (std::abs(a[i] - b[i]) > tolerance) return false;
  }
  return true;
}

struct Canvas {
  explicit Canvas(int width, int height, double scale = 1)
      : surface(CairoPixels::newSurface(width, height)), context(surface.get(), scale) {}
  Rgba at(int x, int y) const { return pixel(surface.get(), x, y); }
  CGContextRef c() { return &context; }

  // Declared before the context, which is built on this surface and must be destroyed first.
  CairoSurfaceRef surface;
  CGContext context;
};

}  // namespace canvas
