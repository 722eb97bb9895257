// A picture as its origin (encoded bytes or decoded pixels) and the steps still to apply,
// all in pixels. Nothing is decoded until pixels or an encoding are asked for; the first
// scaling of encoded bytes is done by the decoder itself (shrink-on-load).
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "platform/graphics/ImageCodec.h"
#include "platform/graphics/ImageSource.h"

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

  // Width and height once every step has run, known without decoding.
  int width() const { return width_; }
  int height() const { return height_; }
  // The orientation tag still to apply: 1 once any step has run.
  int pendingOrientation() const;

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
  std::vector<Step> steps_;
  int width_ = 0;
  int height_ = 0;
};
