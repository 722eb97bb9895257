/*
 * Draws a video frame into the view at device resolution. A new picture or mode just requests a
 * redraw; drawRect then places the picture with pictureRect, has scaleInto produce a surface of
 * that pixel size and paints it. Two results are kept between draws: the scaler, as long as the
 * source and target shapes match, and the scaled surface, as long as the frame and size match.
 */
#include "platform/media/MoviePlayerView.h"

#include <algorithm>
#include <cmath>

#include "platform/graphics/DrawingLibrary.h"
#include "platform/graphics/UIGraphics.h"
#include "platform/media/FFmpegSupport.h"
#include "platform/objc/ClassBuilder.h"
#include "platform/uikit/UIScreen.h"

OBJC_IMPLEMENT(MoviePlayerView) {}

namespace {

// Pictures are scaled to at most this many pixels a side; larger views are drawn scaled up.
constexpr int kLargestSide = 8192;

}  // namespace

void MoviePlayerView::setPicture(std::shared_ptr<const AVFrame> picture) {
  picture_ = std::move(picture);
  setNeedsDisplay();
}

void MoviePlayerView::setScalingMode(MovieScalingMode mode) {
  if (mode_ == mode) return;
  mode_ = mode;
  setNeedsDisplay();
}

CGRect MoviePlayerView::pictureRect() const {
  const CGRect area{{0, 0}, bounds().size};
  if (picture_ == nullptr || picture_->width <= 0 || picture_->height <= 0) return area;
  const AVRational sar = picture_->sample_aspect_ratio;
  // An unknown pixel aspect ratio counts as square. A 720x576 picture with 16:15 pixels is laid
  // out 768 wide.
  const double aspect = sar.num > 0 && sar.den > 0 ? av_q2d(sar) : 1.0;
  const double width = picture_->width * aspect;
  const double height = picture_->height;
  double factor = 1;
  switch (mode_) {
    case MovieScalingMode::fill:
      return area;
    case MovieScalingMode::aspectFit:
      // The smaller ratio keeps the whole picture visible: 1920x1080 in a 400x400 area becomes
      // 400x225. The larger one, used by aspectFill, covers the area with about 711x400.
      factor = std::min(area.size.width / width, area.size.height / height);
      break;
    case MovieScalingMode::aspectFill:
      factor = std::max(area.size.width / width, area.size.height / height);
      break;
    case MovieScalingMode::none:
      break;
  }
  const CGSize size{width * factor, height * factor};
  // Centred, so a picture larger than the area gets a negative origin and overhangs equally on
  // both sides.
  return {{(area.size.width - size.width) / 2, (area.size.height - size.height) / 2}, size};
}

void MoviePlayerView::drawRect(CGRect) {
  const CGContextRef context = UIGraphicsGetCurrentContext();
  if (picture_ == nullptr || context == nullptr) return;
  const CGRect target = pictureRect();
  const double scale = UIScreen::mainScreen()->scale();
  const int width =
      std::clamp(static_cast<int>(std::lround(target.size.width * scale)), 0, kLargestSide);
  const int height =
      std::clamp(static_cast<int>(std::lround(target.size.height * scale)), 0, kLargestSide);
  // A side that rounds to zero pixels leaves nothing to draw.
  if (width == 0 || height == 0 || !scaleInto(width, height)) return;
  const DrawingLibrary& cairo = DrawingLibrary::api();
  cairo_t* cr = context->cairo();
  cairo.cairo_save(cr);
  // Clipped before the translation, while the coordinates are still the view's own, because
  // aspectFill and none can reach past the bounds.
  cairo.cairo_rectangle(cr, 0, 0, bounds().size.width, bounds().size.height);
  cairo.cairo_clip(cr);
  cairo.cairo_translate(cr, target.origin.x, target.origin.y);
  // Maps surface pixels back to points: 800 pixels across 400 points scale by 0.5. This also
  // absorbs the rounding and the size limit.
  cairo.cairo_scale(cr, target.size.width / width, target.size.height / height);
  cairo.cairo_set_source_surface(cr, scaled_.get(), 0, 0);
  cairo.cairo_paint(cr);
  cairo.cairo_restore(cr);
}

void MoviePlayerView::setScalerOptions(MoviePlayerOptions::Entries options) {
  scalerOptions_ = std::move(options);
  // Neither cache compares the options, so both are dropped here or the old settings would stay in
  // use.
  scaler_.reset();
  scaled_.reset();
  setNeedsDisplay();
}

bool MoviePlayerView::prepareScaler(int width, int height) {
  const AVFrame& frame = *picture_;
  const std::array<int, 5> shape{frame.width, frame.height, frame.format, width, height};
  if (scaler_ != nullptr && shape == scalerShape_) return true;
  scaler_.reset();
  const FFmpegLibrary& av = FFmpegLibrary::api();
  std::shared_ptr<SwsContext> scaler(av.sws_alloc_context(), ffmpeg::ScalerFreer());
  if (scaler == nullptr) return false;
  av.av_opt_set_int(scaler.get(), "srcw", frame.width, 0);
  av.av_opt_set_int(scaler.get(), "srch", frame.height, 0);
  av.av_opt_set_int(scaler.get(), "src_format", frame.format, 0);
  av.av_opt_set_int(scaler.get(), "dstw", width, 0);
  av.av_opt_set_int(scaler.get(), "dsth", height, 0);
  // BGRA byte order matches cairo's 32-bit pixels on a little-endian machine.
  av.av_opt_set_int(scaler.get(), "dst_format", AV_PIX_FMT_BGRA, 0);
  av.av_opt_set_int(scaler.get(), "sws_flags", SWS_BILINEAR, 0);
  // Applied after the defaults, so a caller's "sws_flags" replaces the bilinear choice, and before
  // sws_init_context, which builds the scaler from these values.
  for (const auto& [key, value] : scalerOptions_) {
    av.av_opt_set(scaler.get(), key.c_str(), value.c_str(), 0);
  }
  if (av.sws_init_context(scaler.get(), nullptr, nullptr) < 0) return false;
  scaler_ = std::move(scaler);
  scalerShape_ = shape;
  return true;
}

bool MoviePlayerView::scaleInto(int width, int height) {
  const DrawingLibrary& cairo = DrawingLibrary::api();
  // Frames are compared by pointer. scaledFrom_ owns its frame, so a new frame cannot turn up at
  // the same address and pass for the old one.
  if (scaled_ != nullptr && scaledFrom_ == picture_ &&
      cairo.cairo_image_surface_get_width(scaled_.get()) == width &&
      cairo.cairo_image_surface_get_height(scaled_.get()) == height) {
    return true;
  }
  if (!prepareScaler(width, height)) return false;
  const FFmpegLibrary& av = FFmpegLibrary::api();
  const AVFrame& frame = *picture_;
  CairoSurfaceRef surface = CairoPixels::newSurface(width, height);
  if (surface == nullptr) return false;
  // Cairo needs a flush before its pixels are written directly and a dirty mark afterwards, or it
  // may work from stale contents.
  cairo.cairo_surface_flush(surface.get());
  uint8_t* const planes[4] = {cairo.cairo_image_surface_get_data(surface.get()), nullptr, nullptr,
                              nullptr};
  const int strides[4] = {cairo.cairo_image_surface_get_stride(surface.get()), 0, 0, 0};
  if (planes[0] == nullptr) return false;
  av.sws_scale(scaler_.get(), frame.data, frame.linesize, 0, frame.height, planes, strides);
  cairo.cairo_surface_mark_dirty(surface.get());
  // Stored after the scaling is done, so the earlier failure exits leave the previous surface and
  // its frame paired.
  scaled_ = std::move(surface);
  scaledFrom_ = picture_;
  return true;
}
