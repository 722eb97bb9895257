// A finished Cairo drawing kept as Cairo drew it (premultiplied ARGB32); the library's
// straight pixels are made of it once, when something first asks for them. Nothing draws into
// the surface once it is handed over. Any thread.
#pragma once

#include <mutex>

#include "platform/graphics/CairoPixels.h"

class SurfacePixels {
 public:
  // `opaque`: the pixels are RGB, alpha dropped; RGBA otherwise.
  SurfacePixels(CairoSurfaceRef surface, bool opaque);

  const CairoSurfaceRef& surface() const { return surface_; }
  bool opaque() const { return opaque_; }
  int width() const { return width_; }
  int height() const { return height_; }
  // Null when the surface holds no image data or the library fails (tried again next time).
  VipsImageRef pixels() const;

 private:
  CairoSurfaceRef surface_;
  bool opaque_ = false;
  int width_ = 0;
  int height_ = 0;
  mutable std::mutex lock_;
  mutable VipsImageRef pixels_;
};
