/*
 * Keeps a stack of drawing contexts for each thread, whose top is the current one. Pushed contexts
 * belong to the caller, while image contexts are made and owned here; each kind has its own call
 * to pop it, and that call does nothing when the other kind is on top. A finished drawing becomes
 * a UIImage either by converting the surface or by handing the surface over.
 */
#include "platform/graphics/UIGraphics.h"

#include <cmath>
#include <memory>
#include <vector>

#include "platform/graphics/CairoPixels.h"
#include "platform/graphics/DrawingLibrary.h"
#include "platform/graphics/UIImage.h"
#include "platform/uikit/UIScreen.h"

namespace {

// For an image context, context points into owned. Moving the entry keeps that pointer valid
// because the object itself stays where it is.
struct Entry {
  CGContextRef context = nullptr;
  // Image contexts only: what they own.
  std::unique_ptr<CGContext> owned;
  bool image = false;
  bool opaque = false;
};

// Per thread, as on the device: drawing on a background queue has its own stack.
std::vector<Entry>& stack() {
  thread_local std::vector<Entry> entries;
  return entries;
}

std::unique_ptr<CGContext> imageContext(CGSize size, bool opaque, double scale) {
  // Zero, negative, NaN and infinite scales all take the main screen's.
  if (!(scale > 0) || !std::isfinite(scale)) scale = UIScreen::mainScreen()->scale();
  // Partial pixels round up: 10.2 points at scale 2 is 20.4 and becomes 21 pixels.
  const double width = std::ceil(size.width * scale);
  const double height = std::ceil(size.height * scale);
  // The negated comparisons also catch NaN. Dividing the cap by the width bounds the area, and an
  // infinite side fails too.
  if (!(width >= 1) || !(height >= 1) || width > ImageCodec::pixelCap() ||
      height > static_cast<double>(ImageCodec::pixelCap()) / width) {
    return nullptr;
  }
  CairoSurfaceRef surface =
      CairoPixels::newSurface(static_cast<int>(width), static_cast<int>(height));
  if (!surface) return nullptr;
  auto context = std::make_unique<CGContext>(surface.get(), scale);
  if (opaque) {
    DrawingLibrary::api().cairo_set_source_rgb(context->cairo(), 1, 1, 1);
    DrawingLibrary::api().cairo_paint(context->cairo());
  }
  return context;
}

}  // namespace

CGContextRef UIGraphicsGetCurrentContext() {
  return stack().empty() ? nullptr : stack().back().context;
}

void UIGraphicsPushContext(CGContextRef context) {
  if (context) stack().push_back({context, nullptr, false, false});
}

void UIGraphicsPopContext() {
  if (!stack().empty() && !stack().back().image) stack().pop_back();
}

void UIGraphicsBeginImageContextWithOptions(CGSize size, bool opaque, double scale) {
  // Pushed even when no bitmap could be made, so that begin and end calls stay paired.
  Entry entry{nullptr, imageContext(size, opaque, scale), true, opaque};
  entry.context = entry.owned.get();
  stack().push_back(std::move(entry));
}

void UIGraphicsBeginImageContext(CGSize size) {
  UIGraphicsBeginImageContextWithOptions(size, false, 1);
}

Ref<UIImage> UIGraphicsGetImageFromCurrentImageContext() {
  if (stack().empty() || !stack().back().image || !stack().back().context) return nullptr;
  const Entry& entry = stack().back();
  return UIImage::imageWithPixels(
      CairoPixels::imageOfSurface(entry.context->surface(), entry.opaque), entry.context->scale());
}

void UIGraphicsEndImageContext() {
  if (!stack().empty() && stack().back().image) stack().pop_back();
}

Ref<UIImage> UIGraphicsEndImageContextTakingImage() {
  if (stack().empty() || !stack().back().image) return nullptr;
  // Moved out before the pop, so the context lives until its surface and scale have been read.
  Entry entry = std::move(stack().back());
  stack().pop_back();
  if (!entry.context) return nullptr;
  cairo_surface_t* surface = entry.context->surface();
  // The deleter below drops one reference, so one is taken here for it. The bitmap then outlives
  // the context, which goes when this function returns.
  DrawingLibrary::api().cairo_surface_reference(surface);
  CairoSurfaceRef held(
      surface, [](cairo_surface_t* owned) { DrawingLibrary::api().cairo_surface_destroy(owned); });
  return UIImage::imageWithDrawing(std::move(held), entry.opaque, entry.context->scale());
}
