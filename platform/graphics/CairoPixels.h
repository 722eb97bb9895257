// Pixels between the image library (libvips, straight RGBA) and Cairo (premultiplied
// native-endian ARGB32).
#pragma once

#include <memory>

#include "platform/graphics/ImageCodec.h"

typedef struct _cairo_surface cairo_surface_t;

// An owned Cairo surface.
using CairoSurfaceRef = std::shared_ptr<cairo_surface_t>;

class CairoPixels {
 public:
  // Null when the image cannot be computed or is too large for a surface.
  static CairoSurfaceRef surfaceOfImage(const VipsImageRef& image);
  // RGB when `opaque`, RGBA otherwise; null when the surface holds no image data.
  static VipsImageRef imageOfSurface(cairo_surface_t* surface, bool opaque);
  // A cleared ARGB32 surface of the given pixels; null for a size Cairo refuses.
  static CairoSurfaceRef newSurface(int width, int height);
};
