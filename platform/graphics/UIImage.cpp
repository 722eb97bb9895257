/*
 * Represents an image as a pipeline of pending steps plus a scale in pixels per point. Orienting,
 * resizing, rotating and cropping do no pixel work themselves: they answer a new image whose
 * pipeline has one more step. Work happens when pixels, an encoded file or a drawing surface is
 * asked for, and the rendered pixels and the surface are then kept under renderLock_. Sizes and
 * crops are in terms of the upright image, so the pending orientation is applied before any other
 * step.
 */
#include "platform/graphics/UIImage.h"

#include <cmath>
#include <filesystem>
#include <fstream>

#include "platform/graphics/DrawingLibrary.h"
#include "platform/graphics/UIGraphics.h"
#include "platform/objc/ClassBuilder.h"

namespace {

// EXIF orientation tag (1...8) to the device's orientation.
UIImageOrientation orientationOfTag(int tag) {
  // Index 0 is a filler so that a tag can index the table directly: tag 6 gives right, tag 8 left.
  // Tags outside 1 to 8 read as up.
  static constexpr UIImageOrientation kByTag[] = {
      UIImageOrientationUp,           UIImageOrientationUp,
      UIImageOrientationUpMirrored,   UIImageOrientationDown,
      UIImageOrientationDownMirrored, UIImageOrientationLeftMirrored,
      UIImageOrientationRight,        UIImageOrientationRightMirrored,
      UIImageOrientationLeft};
  return tag >= 1 && tag <= 8 ? kByTag[tag] : UIImageOrientationUp;
}

// Empty when the path is not a regular file, its size cannot be had, or fewer bytes arrive than
// that size promised. An empty file gives an empty buffer.
std::optional<ImageBytes> readFile(const std::string& path) {
  std::error_code error;
  if (!std::filesystem::is_regular_file(path, error)) return std::nullopt;
  auto size = std::filesystem::file_size(path, error);
  if (error) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  ImageBytes bytes(size);
  // One read: byte-wise stream iteration costs more than decoding a shrunk JPEG.
  if (!in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size))) {
    return std::nullopt;
  }
  return bytes;
}

Ref<UIImage> imageWithContentsOfFileBridge(std::string path) {
  return UIImage::imageWithContentsOfFile(path);
}

}  // namespace

OBJC_IMPLEMENT(UIImage) {
  builder.classMethod<&imageWithContentsOfFileBridge>("imageWithContentsOfFile:");
  builder.method<&UIImage::size>("size");
  builder.method<&UIImage::scale>("scale");
  builder.method<&UIImage::imageOrientation>("imageOrientation");
  builder.method<&UIImage::drawInRect>("drawInRect:");
  builder.method<&UIImage::drawAtPoint>("drawAtPoint:");
}

// The scale must be positive and finite because size() divides by it. Callers check it, pass 1 or
// reuse that of an existing image.
Ref<UIImage> UIImage::make(ImagePipeline pipeline, double scale) {
  auto image = objc_new<UIImage>();
  image->pipeline_ = std::move(pipeline);
  image->scale_ = scale;
  return image;
}

Ref<UIImage> UIImage::imageWithData(ImageBytes data) {
  auto source = ImageSource::open(std::move(data));
  // Data that cannot be opened as an image gives null here, before anything is decoded.
  if (!source) return nullptr;
  // Refused before decoding: nothing could bring it under the cap.
  if (source->pixelCount() > ImageCodec::pixelCap() && !source->shrinksOnLoad()) return nullptr;
  // At scale 1 a point is a pixel, whatever the resolution of the screen.
  return make(ImagePipeline::fromSource(std::move(source)), 1);
}

Ref<UIImage> UIImage::imageWithContentsOfFile(const std::string& path) {
  std::optional<ImageBytes> bytes = readFile(path);
  return bytes ? imageWithData(std::move(*bytes)) : nullptr;
}

Ref<UIImage> UIImage::animatedImageWithImages_duration(std::vector<Ref<UIImage>> images,
                                                       double duration) {
  if (images.empty() || images.front() == nullptr) return nullptr;
  // The animation's own size, scale and pixels are those of its first frame, so code that ignores
  // images_ treats it as a still. A duration that is not positive and finite is stored as 0.
  auto image = make(images.front()->pipeline_, images.front()->scale_);
  image->images_ = std::move(images);
  image->duration_ = std::isfinite(duration) && duration > 0 ? duration : 0;
  return image;
}

Ref<UIImage> UIImage::imageWithPixels(VipsImageRef pixels, double scale) {
  // Written as a negated comparison so that NaN is refused along with zero and negative scales.
  if (!pixels || !(scale > 0) || !std::isfinite(scale)) return nullptr;
  return make(ImagePipeline::fromPixels(std::move(pixels)), scale);
}

Ref<UIImage> UIImage::imageWithDrawing(CairoSurfaceRef surface, bool opaque, double scale) {
  if (!surface || !(scale > 0) || !std::isfinite(scale)) return nullptr;
  return make(ImagePipeline::fromDrawing(std::move(surface), opaque), scale);
}

UIImageOrientation UIImage::imageOrientation() const {
  return orientationOfTag(pipeline_.pendingOrientation());
}

long UIImage::pixelWidth() const {
  // Orientations 5 to 8 include a quarter turn, so the sides swap: pixels stored as 4000 by 3000
  // with tag 6 report 3000 by 4000.
  return pipeline_.pendingOrientation() >= 5 ? pipeline_.height() : pipeline_.width();
}

long UIImage::pixelHeight() const {
  return pipeline_.pendingOrientation() >= 5 ? pipeline_.width() : pipeline_.height();
}

CGSize UIImage::size() const {
  // In points: 300 pixels at scale 2 are 150.
  return {pixelWidth() / scale_, pixelHeight() / scale_};
}

// The common start of the transforms, the rendering and the encoders. Orientation 1 needs no step,
// so the pipeline goes back as it is.
ImagePipeline UIImage::upright() const {
  if (pipeline_.pendingOrientation() == 1) return pipeline_;
  return pipeline_.then({ImagePipeline::Step::Orient});
}

Ref<UIImage> UIImage::imageByOrientingUp() {
  if (pipeline_.pendingOrientation() == 1) return std::static_pointer_cast<UIImage>(self());
  return make(upright(), scale_);
}

Ref<UIImage> UIImage::imageByScalingToPixelSize(long width, long height) {
  // Dividing the cap by the width tests the area without a product that could overflow. The width
  // is known to be positive by then.
  if (width <= 0 || height <= 0 || width > ImageCodec::pixelCap() ||
      height > ImageCodec::pixelCap() / width) {
    return nullptr;
  }
  // Compared with the upright size, so an image that already fits is at most turned, not
  // resampled.
  if (width == pixelWidth() && height == pixelHeight()) return imageByOrientingUp();
  ImagePipeline::Step step{ImagePipeline::Step::Resize, static_cast<int>(width),
                           static_cast<int>(height)};
  return make(upright().then(step), scale_);
}

Ref<UIImage> UIImage::imageByRotatingQuarterTurns(int clockwiseTurns) {
  // The remainder keeps the sign in C++, so 4 is added and it is taken again: -1 becomes 3 and 5
  // becomes 1.
  int turns = ((clockwiseTurns % 4) + 4) % 4;
  if (turns == 0) return imageByOrientingUp();
  return make(upright().then({ImagePipeline::Step::Rotate, turns}), scale_);
}

Ref<UIImage> UIImage::imageByCroppingToRect(CGRect rect) {
  // Checked before the scaling, since a NaN or infinite value could not be turned into the whole
  // pixels needed below.
  for (double value : {rect.origin.x, rect.origin.y, rect.size.width, rect.size.height}) {
    if (!std::isfinite(value)) return nullptr;
  }
  CGRect pixelRect = CGRectMake(rect.origin.x * scale_, rect.origin.y * scale_,
                                rect.size.width * scale_, rect.size.height * scale_);
  CGRect bounds = CGRectMake(0, 0, pixelWidth(), pixelHeight());
  // Standardizing turns negative sizes into positive ones. The cut is then rounded outwards, so
  // partly covered pixels are kept: from 10.3 to 30.7 becomes 10 to 31, 21 pixels wide.
  CGRect cut = CGRectIntegral(CGRectIntersection(CGRectStandardize(pixelRect), bounds));
  cut = CGRectIntersection(cut, bounds);
  // A rectangle wholly outside the image ends here, as does one without area.
  if (CGRectIsEmpty(cut)) return nullptr;
  if (CGRectEqualToRect(cut, bounds)) return imageByOrientingUp();
  ImagePipeline::Step step{ImagePipeline::Step::Crop, static_cast<int>(cut.origin.x),
                           static_cast<int>(cut.origin.y), static_cast<int>(cut.size.width),
                           static_cast<int>(cut.size.height)};
  return make(upright().then(step), scale_);
}

VipsImageRef UIImage::pixels() {
  // Held while rendering, so a second thread waits and gets the same pixels instead of rendering
  // again. A render that gives nothing is not remembered, and the next call tries again.
  std::lock_guard lock(renderLock_);
  if (!rendered_) rendered_ = upright().render();
  return rendered_;
}

// Encodes from the pipeline, not from the pixels kept by pixels(), so it neither needs nor fills
// that cache.
std::optional<ImageBytes> UIImage::JPEGRepresentation(double quality) {
  return upright().encodeJPEG(quality);
}

std::optional<ImageBytes> UIImage::PNGRepresentation() {
  return upright().encodePNG();
}

CairoSurfaceRef UIImage::cairoSurface() {
  // When the pipeline can offer its drawing directly, that surface is used and no rendering takes
  // place.
  if (CairoSurfaceRef drawn = pipeline_.drawing()) return drawn;
  // This must come before the lock is taken, because pixels() takes the same one.
  VipsImageRef decoded = pixels();
  std::lock_guard lock(renderLock_);
  if (!surface_ && decoded) surface_ = CairoPixels::surfaceOfImage(decoded);
  return surface_;
}

void UIImage::drawInRect(CGRect rect) {
  drawInContext(UIGraphicsGetCurrentContext(), rect);
}

// Drawn at its size in points, so 300 pixels at scale 2 cover 150 units of the context.
void UIImage::drawAtPoint(CGPoint point) {
  drawInRect({point, size()});
}

void UIImage::drawInContext(CGContextRef context, CGRect rect) {
  for (double value : {rect.origin.x, rect.origin.y, rect.size.width, rect.size.height}) {
    if (!std::isfinite(value)) return;
  }
  // A rectangle with negative sides is drawn over the same area, not mirrored. It also makes the
  // scale factors below positive.
  rect = CGRectStandardize(rect);
  if (!context || CGRectIsEmpty(rect)) return;
  CairoSurfaceRef surface = cairoSurface();
  if (!surface) return;
  // The surface's own pixel size, which sets the scale: 200 pixels drawn into 50 units are scaled
  // by 0.25. From there on, coordinates are in image pixels.
  const double width = DrawingLibrary::api().cairo_image_surface_get_width(surface.get());
  const double height = DrawingLibrary::api().cairo_image_surface_get_height(surface.get());
  context->withOwnPath([&](cairo_t* cr) {
    DrawingLibrary::api().cairo_save(cr);
    DrawingLibrary::api().cairo_translate(cr, rect.origin.x, rect.origin.y);
    DrawingLibrary::api().cairo_scale(cr, rect.size.width / width, rect.size.height / height);
    // Set after the scaling, because cairo fixes a source's placement by the transformation in
    // force when it is set.
    DrawingLibrary::api().cairo_set_source_surface(cr, surface.get(), 0, 0);
    // Edges stay sharp at the rectangle's border instead of fading into transparency.
    DrawingLibrary::api().cairo_pattern_set_extend(DrawingLibrary::api().cairo_get_source(cr),
                                                   CAIRO_EXTEND_PAD);
    DrawingLibrary::api().cairo_rectangle(cr, 0, 0, width, height);
    // Padding repeats the edge pixels without end and painting fills the whole clip, so without
    // this the border colours would spread beyond the rectangle. The restore below lifts the clip
    // again.
    DrawingLibrary::api().cairo_clip(cr);
    DrawingLibrary::api().cairo_paint_with_alpha(cr, context->state().alpha);
    DrawingLibrary::api().cairo_restore(cr);
  });
}

// Accepts a null image, which the method could not be called on, and answers empty for it.
std::optional<ImageBytes> UIImageJPEGRepresentation(const Ref<UIImage>& image, double quality) {
  return image ? image->JPEGRepresentation(quality) : std::nullopt;
}

std::optional<ImageBytes> UIImagePNGRepresentation(const Ref<UIImage>& image) {
  return image ? image->PNGRepresentation() : std::nullopt;
}
