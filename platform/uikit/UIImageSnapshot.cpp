#include "platform/uikit/UIImageSnapshot.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "platform/graphics/DrawingLibrary.h"
#include "platform/uikit/UIViewRenderer.h"

namespace {
constexpr std::uint8_t kWhiteFloor = 250;

// Premultiplied ARGB32: colour channels cannot exceed alpha, so a pixel's channels all reach
// the floor exactly when all four of its bytes do. The row's least byte answers that in one
// branch-free pass the compiler turns into vector minimums.
bool rowIsWhite(const std::uint8_t* row, int width) {
  std::uint8_t least = 0xFF;
  for (std::ptrdiff_t i = 0; i < std::ptrdiff_t(width) * 4; ++i) least = std::min(least, row[i]);
  return least >= kWhiteFloor;
}
}  // namespace

Ref<UIImage> UIImageSnapshot::screenshot_clipRect(const Ref<UIView>& view, CGRect clipRect) {
  auto image = UIViewRenderer::imageOfView(view);
  if (image == nullptr) return nullptr;
  return image->imageByCroppingToRect(clipRect);
}

bool UIImageSnapshot::checkImageIsPureWhite_option(const Ref<UIImage>& image, long region) {
  if (image == nullptr) return false;
  CairoSurfaceRef surface = image->cairoSurface();
  if (surface == nullptr) return false;
  const auto& cairo = DrawingLibrary::api();
  cairo.cairo_surface_flush(surface.get());
  const unsigned char* data = cairo.cairo_image_surface_get_data(surface.get());
  const int width = cairo.cairo_image_surface_get_width(surface.get());
  const int height = cairo.cairo_image_surface_get_height(surface.get());
  const int stride = cairo.cairo_image_surface_get_stride(surface.get());
  if (data == nullptr || width <= 0 || height <= 0) return false;
  int first = 0;
  int last = height;
  if (region == top) last = height / 3;
  if (region == bottom) first = height - height / 3;
  if (region == center) {
    first = height / 3;
    last = height - height / 3;
  }
  for (int y = first; y < last; ++y) {
    if (!rowIsWhite(data + std::ptrdiff_t(y) * stride, width)) return false;
  }
  return true;
}
