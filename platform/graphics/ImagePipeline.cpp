/*
 * Records edits to a picture as a list of steps and runs them when pixels or a file are asked for.
 * Each factory sets one origin and the starting size; `then` copies the pipeline, updates the size
 * and appends the step. `build` picks the origin, lets `openSource` fold a leading orient and
 * resize into the decode, and sends the remaining steps through `apply` in order. `render` copies
 * the result into memory, while the encoders read the graph directly.
 */
#include "platform/graphics/ImagePipeline.h"

#include <utility>

#include "platform/graphics/SurfacePixels.h"
#include "platform/graphics/VipsLibrary.h"

namespace {

// EXIF orientations 5 to 8 include a quarter turn, so a stored 4000 x 3000 picture tagged 6 stands
// upright as 3000 x 4000.
bool swapsAxes(int orientation) {
  return orientation >= 5;
}

// Takes the output by address: it is read only after the operation has filled it.
VipsImageRef orThen(int status, VipsImage** out) {
  if (status != 0) {
    ImageCodec::clearError();
    return nullptr;
  }
  return ImageCodec::adopt(*out);
}

// Only 1, 2 and 3 turn the picture, so quarter turns have to arrive already reduced to 0...3.
VipsAngle angleOf(int quarterTurns) {
  switch (quarterTurns) {
    case 1:
      return VIPS_ANGLE_D90;
    case 2:
      return VIPS_ANGLE_D180;
    case 3:
      return VIPS_ANGLE_D270;
    default:
      return VIPS_ANGLE_D0;
  }
}

}  // namespace

ImagePipeline ImagePipeline::fromSource(std::shared_ptr<const ImageSource> source) {
  ImagePipeline pipeline;
  pipeline.width_ = source->width();
  pipeline.height_ = source->height();
  // Moved last: the size is read through `source` above.
  pipeline.source_ = std::move(source);
  return pipeline;
}

ImagePipeline ImagePipeline::fromPixels(VipsImageRef pixels) {
  ImagePipeline pipeline;
  pipeline.width_ = VipsLibrary::api().vips_image_get_width(pixels.get());
  pipeline.height_ = VipsLibrary::api().vips_image_get_height(pixels.get());
  pipeline.pixels_ = std::move(pixels);
  return pipeline;
}

ImagePipeline ImagePipeline::fromDrawing(CairoSurfaceRef surface, bool opaque) {
  ImagePipeline pipeline;
  pipeline.drawing_ = std::make_shared<const SurfacePixels>(std::move(surface), opaque);
  pipeline.width_ = pipeline.drawing_->width();
  pipeline.height_ = pipeline.drawing_->height();
  return pipeline;
}

CairoSurfaceRef ImagePipeline::drawing() const {
  // An opaque drawing is not handed out, since its surface may still hold the alpha that its RGB
  // pixels drop.
  if (!drawing_ || drawing_->opaque() || !steps_.empty()) return nullptr;
  return drawing_->surface();
}

int ImagePipeline::pendingOrientation() const {
  return source_ && steps_.empty() ? source_->exifOrientation() : 1;
}

ImagePipeline ImagePipeline::then(Step step) const {
  ImagePipeline next = *this;
  switch (step.kind) {
    case Step::Orient:
      // The tag is read before this step is stored; once any step is in the list it counts as 1
      // and the sizes stay.
      if (swapsAxes(pendingOrientation())) std::swap(next.width_, next.height_);
      break;
    case Step::Resize:
      // 800 x 600 followed by 400 x 300 keeps just the second. 400 x 300 followed by 800 x 600
      // keeps both, because the first has already thrown detail away. Both sides must shrink or
      // stay equal.
      if (!next.steps_.empty() && next.steps_.back().kind == Step::Resize &&
          step.a <= next.steps_.back().a && step.b <= next.steps_.back().b) {
        next.steps_.pop_back();
      }
      next.width_ = step.a;
      next.height_ = step.b;
      break;
    case Step::Rotate:
      if (step.a % 2 != 0) std::swap(next.width_, next.height_);
      break;
    case Step::Crop:
      next.width_ = step.c;
      next.height_ = step.d;
      break;
  }
  next.steps_.push_back(step);
  return next;
}

VipsImageRef ImagePipeline::openSource(size_t& next) const {
  bool orient = !steps_.empty() && steps_.front().kind == Step::Orient;
  // `next` tells `build` the first step that is still to run after the decode.
  next = orient ? 1 : 0;
  const ImageBytes& bytes = source_->bytes();
  void* data = const_cast<std::uint8_t*>(bytes.data());
  long cap = ImageCodec::pixelCap();
  if (next < steps_.size() && steps_[next].kind == Step::Resize) {
    const Step& size = steps_[next++];
    bool swap = orient && swapsAxes(source_->exifOrientation());
    // The step's size is upright but the decoder's estimate is in stored orientation: with tag 6,
    // a resize to 300 x 400 is checked as 400 x 300.
    if (source_->decodedPixelsFor(swap ? size.b : size.a, swap ? size.a : size.b) > cap) {
      return nullptr;
    }
    VipsImage* out = nullptr;
    // The size is forced, so the result matches the recorded width and height even when the
    // proportions differ. The tag is applied here only if an orient step was taken.
    int status = VipsLibrary::api().vips_thumbnail_buffer(data, bytes.size(), &out, size.a,
                                                          "height", size.b, "size", VIPS_SIZE_FORCE,
                                                          "no_rotate", !orient, nullptr);
    VipsImageRef scaled = orThen(status, &out);
    // Later steps read in any order; the shrunk picture is small enough to hold.
    if (!scaled || next == steps_.size()) return scaled;
    return ImageCodec::adopt(VipsLibrary::api().vips_image_copy_memory(scaled.get()));
  }
  // Checked against the header's size before the file is opened for a full decode.
  if (source_->pixelCount() > cap) return nullptr;
  VipsImageRef full = ImageCodec::adopt(
      VipsLibrary::api().vips_image_new_from_buffer(data, bytes.size(), "", nullptr));
  if (!full || !orient) return full;
  VipsImage* out = nullptr;
  return orThen(VipsLibrary::api().vips_autorot(full.get(), &out, nullptr), &out);
}

// Each operation keeps its own reference to its input, so the caller may overwrite its image with
// the result.
VipsImageRef ImagePipeline::apply(VipsImageRef image, const Step& step) {
  VipsImage* out = nullptr;
  switch (step.kind) {
    case Step::Orient:
      return orThen(VipsLibrary::api().vips_autorot(image.get(), &out, nullptr), &out);
    case Step::Resize:
      // No rotation here: orientation is a step of its own, and a tag still on the image must not
      // turn it as a side effect.
      return orThen(VipsLibrary::api().vips_thumbnail_image(image.get(), &out, step.a, "height",
                                                            step.b, "size", VIPS_SIZE_FORCE,
                                                            "no_rotate", TRUE, nullptr),
                    &out);
    case Step::Rotate:
      return orThen(VipsLibrary::api().vips_rot(image.get(), &out, angleOf(step.a), nullptr), &out);
    case Step::Crop:
      return orThen(VipsLibrary::api().vips_extract_area(image.get(), &out, step.a, step.b, step.c,
                                                         step.d, nullptr),
                    &out);
  }
  return nullptr;
}

VipsImageRef ImagePipeline::build() const {
  if (!ImageCodec::start()) return nullptr;
  size_t next = 0;
  VipsImageRef image = source_ ? openSource(next) : drawing_ ? drawing_->pixels() : pixels_;
  // The first step that fails leaves a null image, which ends the loop.
  for (; image && next < steps_.size(); ++next) image = apply(image, steps_[next]);
  // Some failures in `openSource` return null with the error text still pending.
  if (!image) ImageCodec::clearError();
  return image;
}

VipsImageRef ImagePipeline::render() const {
  VipsImageRef graph = build();
  if (!graph) return nullptr;
  // The copy runs the whole graph and detaches the result from the source's bytes, so it may
  // outlive this pipeline.
  VipsImageRef pixels = ImageCodec::adopt(VipsLibrary::api().vips_image_copy_memory(graph.get()));
  if (!pixels) ImageCodec::clearError();
  return pixels;
}

std::optional<ImageBytes> ImagePipeline::encodeJPEG(double quality) const {
  VipsImageRef graph = build();
  return graph ? ImageCodec::encodeJPEG(graph.get(), quality) : std::nullopt;
}

std::optional<ImageBytes> ImagePipeline::encodePNG() const {
  VipsImageRef graph = build();
  return graph ? ImageCodec::encodePNG(graph.get()) : std::nullopt;
}
