/*
 * Produces the edited picture by cropping, turning and then laying the overlay on top, in that
 * order. `pieces` sends each frame of an animated picture through `piece` and keeps the results
 * decoded, while a still picture goes through `piece` once. The functions keep no state of their
 * own between calls.
 */
#include "plugins/photo/editor/kit/LFImageRender.h"

#include <cmath>
#include <numbers>

#include "platform/graphics/CairoPixels.h"
#include "platform/graphics/DrawingLibrary.h"
#include "platform/objc/AutoreleasePool.h"

namespace {

int quarterTurns(double radians) {
  // Rounding absorbs floating-point error in the radians: 4.7124 / 1.5708 gives 3 turns, and a
  // negative angle gives a negative count.
  return static_cast<int>(std::lround(radians / (std::numbers::pi / 2)));
}

}  // namespace

Ref<UIImage> LFImageRender::turned(const Ref<UIImage>& image, double radians) {
  if (image == nullptr) return nullptr;
  return image->imageByRotatingQuarterTurns(quarterTurns(radians));
}

Ref<UIImage> LFImageRender::piece(const Ref<UIImage>& image, CGRect crop, double radians,
                                  const Ref<UIImage>& overlay) {
  if (image == nullptr) return nullptr;
  // Cropping comes first because the crop is given in the coordinates of the unturned picture; the
  // overlay comes last and so must match the turned result.
  Ref<UIImage> result = image->imageByCroppingToRect(crop);
  if (result != nullptr && radians > 0) result = turned(result, radians);
  if (result != nullptr && overlay != nullptr) result = merge(result, overlay);
  return result;
}

Ref<UIImage> LFImageRender::pieces(const Ref<UIImage>& image, CGRect crop, double radians,
                                   const Ref<UIImage>& overlay) {
  if (image == nullptr) return nullptr;
  if (image->images().empty()) return piece(image, crop, radians, overlay);
  std::vector<Ref<UIImage>> frames;
  for (const Ref<UIImage>& frame : image->images()) {
    // Each frame's intermediate pictures go as soon as it is done.
    AutoreleasePool pool;
    Ref<UIImage> done = decodedCopy(piece(frame, crop, radians, overlay));
    // One failed frame gives up the whole edit, so that no animation with missing frames is
    // returned.
    if (done == nullptr) return image;
    frames.push_back(done);
  }
  Ref<UIImage> animated = UIImage::animatedImageWithImages_duration(frames, image->duration());
  return animated != nullptr ? animated : image;
}

Ref<UIImage> LFImageRender::merge(const Ref<UIImage>& image, const Ref<UIImage>& overlay) {
  CairoSurfaceRef base = CairoPixels::surfaceOfImage(image->pixels());
  CairoSurfaceRef top = overlay != nullptr ? overlay->cairoSurface() : nullptr;
  if (base == nullptr || top == nullptr) return nullptr;
  // Surfaces exist, so the drawing library is loaded.
  const DrawingLibrary& cairo = DrawingLibrary::api();
  const int width = cairo.cairo_image_surface_get_width(base.get());
  const int height = cairo.cairo_image_surface_get_height(base.get());
  const int topWidth = cairo.cairo_image_surface_get_width(top.get());
  const int topHeight = cairo.cairo_image_surface_get_height(top.get());
  // Guards the divisions below.
  if (topWidth <= 0 || topHeight <= 0) return nullptr;
  cairo_t* cr = cairo.cairo_create(base.get());
  // The two axes scale separately, so the overlay is stretched to fill: 200 pixels over a base of
  // 1000 gives a factor of 5. The scale has to be set before the source, because cairo fixes the
  // source pattern to the transform in force when it is set.
  cairo.cairo_scale(cr, static_cast<double>(width) / topWidth,
                    static_cast<double>(height) / topHeight);
  cairo.cairo_set_source_surface(cr, top.get(), 0, 0);
  // Stretched, the overlay's border pixels would otherwise fade into nothing.
  cairo.cairo_pattern_set_extend(cairo.cairo_get_source(cr), CAIRO_EXTEND_PAD);
  cairo.cairo_paint(cr);
  cairo.cairo_destroy(cr);
  // Cairo may still hold pending drawing, so it is flushed before the pixels are read directly.
  cairo.cairo_surface_flush(base.get());
  VipsImageRef pixels = CairoPixels::imageOfSurface(base.get(), false);
  if (pixels == nullptr) return nullptr;
  // Keeping the scale of the base picture keeps its size in points.
  return UIImage::imageWithPixels(pixels, image->scale());
}

Ref<UIImage> LFImageRender::decodedCopy(const Ref<UIImage>& image) {
  if (image == nullptr) return nullptr;
  VipsImageRef pixels = image->pixels();
  if (pixels == nullptr) return image;
  Ref<UIImage> copy = UIImage::imageWithPixels(pixels, image->scale());
  return copy != nullptr ? copy : image;
}
