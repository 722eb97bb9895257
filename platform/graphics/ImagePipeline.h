// A picture as its origin (encoded bytes, decoded pixels or a finished drawing) and the steps
// still to apply,
// all in pixels. Nothing is decoded until pixels or an encoding are asked for; the first
// scaling of encoded bytes is done by the decoder itself (shrink-on-load).
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "platform/graphics/CairoPixels.h"
#include "platform/graphics/ImageCodec.h"
#include "platform/graphics/ImageSource.h"

class SurfacePixels;

class ImagePipeline {
 public:
  struct Step {
    enum Kind { Orient, Resize, Rotate, Crop };
    Kind kind = Orient;
    // Resize: width, height. Rotate: clockwise quarter turns. Crop: x, y, width, height.
    int a = 0, b = 0, c = 0, d = 0;
  };

  static ImagePipeline fromSource(std::shared_ptr<const ImageSource> source);
  // Decoded pixels in memory (an image the library has fully computed).
  static ImagePipeline fromPixels(VipsImageRef pixels);
  // A drawing nobody draws into any more: RGB pixels when `opaque`, RGBA otherwise.
  static ImagePipeline fromDrawing(CairoSurfaceRef surface, bool opaque);

  // Width and height once every step has run, known without decoding.
  int width() const { return width_; }
  int height() const { return height_; }
  // The orientation tag still to apply: 1 once any step has run.
  int pendingOrientation() const;

  // The drawing itself while no step is pending and its alpha is kept (premultiplied pixels
  // come back unchanged through straight ones); null otherwise.
  CairoSurfaceRef drawing() const;

  // Steps are checked by the caller; a resize that follows a smaller-or-equal resize
  // replaces it, so the decoder can shrink straight to the final size.
  ImagePipeline then(Step step) const;

  // Null when decoding would exceed the pixel cap or the library fails.
  VipsImageRef render() const;
  std::optional<ImageBytes> encodeJPEG(double quality) const;
  std::optional<ImageBytes> encodePNG() const;

 private:
  // A graph that may still read the source's bytes: use it while this pipeline lives.
  VipsImageRef build() const;
  VipsImageRef openSource(size_t& next) const;
  static VipsImageRef apply(VipsImageRef image, const Step& step);

  std::shared_ptr<const ImageSource> source_;
  VipsImageRef pixels_;
  std::shared_ptr<const SurfacePixels> drawing_;
  std::vector<Step> steps_;
  int width_ = 0;
  int height_ = 0;
};
