/*
 * Holds a finished drawing and caches its converted pixels; without a surface the size stays 0 x
 * 0.
 */
#include "platform/graphics/SurfacePixels.h"

#include <utility>

#include "platform/graphics/DrawingLibrary.h"

SurfacePixels::SurfacePixels(CairoSurfaceRef surface, bool opaque)
    : surface_(std::move(surface)), opaque_(opaque) {
  if (!surface_) return;
  width_ = DrawingLibrary::api().cairo_image_surface_get_width(surface_.get());
  height_ = DrawingLibrary::api().cairo_image_surface_get_height(surface_.get());
}

VipsImageRef SurfacePixels::pixels() const {
  // Held during the conversion, so threads asking at the same time share one result.
  std::lock_guard lock(lock_);
  if (!pixels_) pixels_ = CairoPixels::imageOfSurface(surface_.get(), opaque_);
  return pixels_;
}
