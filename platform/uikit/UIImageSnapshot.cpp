#include "platform/uikit/UIImageSnapshot.h"

#include <cstdint>

#include "platform/graphics/DrawingLibrary.h"
#include "platform/uikit/UIViewRenderer.h"

namespace {
constexpr std::uint8_t kWhiteFloor = 250;

// Premultiplied ARGB32 in native order: a pixel is white when its colour channels (which
// cannot exceed its alpha) all reach the floor.
bool rowIsWhite(const std::uint32_t* row, int width) {
  for (int x = 0; x < width; ++x) {
    const std::uint32_t pixel = row[x];
    if (((pixel >> 16) & 0xFF) < kWhiteFloor || ((pixel >> 8) & 0xFF) < kWhiteFloor ||
        (pixel & 0xFF) < kWhiteFloor)
      return false;
  }
  return true;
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
    const auto* row = reinterpret_cast<const std::uint32_t*>(data + std::ptrdiff_t(y) * stride);
    if (!rowIsWhite(row, width)) return false;
  }
  return true;
}
