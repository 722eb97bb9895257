/*
 * Paints a tree of views into a cairo context as their layers show at that moment, and turns the
 * result into an image or a PNG. renderView reads a view's Look, moves from the superview's space
 * into the view's, and draws the shadow and then the layer. drawLayer draws the content and calls
 * renderView for each subview, so the recursion paints from back to front. Cairo state is saved
 * and restored at each level, which keeps one view's transform and clip away from its siblings.
 * Screen output starts at the windows; imageOfView starts at a single view in its own bounds
 * space.
 */
#include "platform/uikit/UIViewRenderer.h"

#include <algorithm>
#include <cmath>

#include "platform/foundation/AtomicFile.h"
#include "platform/graphics/CairoPixels.h"
#include "platform/graphics/DrawingLibrary.h"
#include "platform/graphics/TextLayout.h"
#include "platform/graphics/UIGraphics.h"
#include "platform/graphics/UIViewContentMode.h"
#include "platform/objc/MessageSend.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UITextField.h"
#include "platform/uikit/UITextView.h"
#include "platform/uikit/UIWindow.h"

namespace {

// Below this a view is not drawn (nor hit), as on the device.
constexpr double kInvisibleAlpha = 0.01;

// What is drawn of one view.
struct Look {
  // The origin scrolls the content: with an origin y of 40, a subview whose top is at 40 appears
  // at the view's top edge.
  CGRect bounds{};
  // Where the centre of the bounds lands, in the superview's bounds space.
  CGPoint position{};
  CGAffineTransform transform{};
  double opacity = 1;
  bool hidden = false;
  // Holds for the background, the content and the subviews; the shadow and the border are drawn
  // outside this clip.
  bool clips = false;
  Ref<UIColor> background;
  double cornerRadius = 0;
  double borderWidth = 0;
  Ref<UIColor> borderColor;
  double shadowOpacity = 0;
  Ref<UIColor> shadowColor;
  CGSize shadowOffset{};
  double shadowRadius = 0;
};

Look lookOf(const Ref<UIView>& view) {
  Ref<CALayer> layer = view->layer();
  // The layer as it shows at this instant, running animations applied.
  if (!layer->animationKeys().empty()) layer = layer->presentationLayer();
  const CALayer::State& s = layer->state();
  // Look is filled by position, so this list must keep the order of its fields. The local layer
  // reference keeps a presentation layer alive while its state is copied.
  return {s.bounds,       s.position,           s.transform,       s.opacity,
          s.hidden,       s.masksToBounds,      s.backgroundColor, s.cornerRadius,
          s.borderWidth,  layer->borderColor(), s.shadowOpacity,   layer->shadowColor(),
          s.shadowOffset, s.shadowRadius};
}

// False for a null colour too, so the callers that test with it can pass the colour to setSource,
// which dereferences it.
bool shows(const Ref<UIColor>& color) {
  return color && color->alpha() > 0;
}

void setSource(cairo_t* cr, const Ref<UIColor>& color, double alpha = 1) {
  DrawingLibrary::api().cairo_set_source_rgba(cr, color->red(), color->green(), color->blue(),
                                              color->alpha() * alpha);
}

// A rectangle with corners of `radius` (cut to half the shorter side).
void addRoundedRect(cairo_t* cr, CGRect r, double radius) {
  // A radius of 15 on a 40 by 20 rectangle becomes 10, which gives round ends and keeps the arcs
  // from overlapping.
  radius = std::min({radius, r.size.width / 2, r.size.height / 2});
  // Written as a negation so that a NaN radius also takes the plain rectangle, together with zero
  // and negative ones.
  if (!(radius > 0)) {
    DrawingLibrary::api().cairo_rectangle(cr, r.origin.x, r.origin.y, r.size.width, r.size.height);
    return;
  }
  const double x0 = r.origin.x, y0 = r.origin.y;
  const double x1 = x0 + r.size.width, y1 = y0 + r.size.height;
  // Without a new sub-path cairo would draw a line from the current point to the first arc. The
  // arcs run from the top right corner to the bottom right, bottom left and top left, and cairo
  // joins them with the straight sides.
  DrawingLibrary::api().cairo_new_sub_path(cr);
  DrawingLibrary::api().cairo_arc(cr, x1 - radius, y0 + radius, radius, -M_PI / 2, 0);
  DrawingLibrary::api().cairo_arc(cr, x1 - radius, y1 - radius, radius, 0, M_PI / 2);
  DrawingLibrary::api().cairo_arc(cr, x0 + radius, y1 - radius, radius, M_PI / 2, M_PI);
  DrawingLibrary::api().cairo_arc(cr, x0 + radius, y0 + radius, radius, M_PI, 3 * M_PI / 2);
  DrawingLibrary::api().cairo_close_path(cr);
}

// The cheap shadow: the layer's shape, offset, softened by a few widening translucent rings
// instead of a true blur.
void drawShadow(cairo_t* cr, const Look& look) {
  constexpr int kRings = 3;
  const double radius = std::max(0.0, look.shadowRadius);
  // The largest shape is drawn first and the loop includes ring 0, so four shapes are filled, each
  // with a quarter of the opacity. With radius 6 they grow by 6, 4, 2 and 0; with shadow opacity
  // 0.8 each adds 0.2, so the shadow is densest where all four overlap.
  for (int ring = kRings; ring >= 0; --ring) {
    const double grow = radius * ring / kRings;
    CGRect shape = CGRectInset(look.bounds, -grow, -grow);
    shape = CGRectOffset(shape, look.shadowOffset.width, look.shadowOffset.height);
    // The corner radius grows with the ring, which keeps the outlines parallel.
    addRoundedRect(cr, shape, look.cornerRadius + grow);
    setSource(cr, look.shadowColor, look.shadowOpacity / (kRings + 1));
    DrawingLibrary::api().cairo_fill(cr);
  }
}

void drawBorder(cairo_t* cr, const Look& look) {
  // A stroke is centred on its path, so the path is inset by half the width to keep the border
  // inside the bounds. A width of 4 puts the path at 2 and covers 0 to 4; a corner radius of 10
  // becomes 8 on the path and 10 at the outer edge.
  const double half = look.borderWidth / 2;
  addRoundedRect(cr, CGRectInset(look.bounds, half, half), std::max(0.0, look.cornerRadius - half));
  DrawingLibrary::api().cairo_set_line_width(cr, look.borderWidth);
  setSource(cr, look.borderColor);
  DrawingLibrary::api().cairo_stroke(cr);
}

TextStyle textStyle(const Ref<UIColor>& color, NSTextAlignment alignment, long lines,
                    NSLineBreakMode mode, bool centered) {
  TextStyle style;
  style.color = color;
  style.alignment = alignment;
  style.numberOfLines = lines;
  style.lineBreakMode = mode;
  style.centeredVertically = centered;
  return style;
}

// What the standard controls show of themselves: a label's text, a text field's or text
// view's text (else its placeholder), an image view's image by its content mode.
void drawControlContent(const Ref<UIView>& view, CGRect bounds, CGContextRef context) {
  // The casts also match C++ subclasses of these controls. A view of another kind draws nothing
  // here and relies on its drawRect.
  if (auto label = std::dynamic_pointer_cast<UILabel>(view)) {
    TextLayout::drawInRect(context, label->text(), label->textStyle(), bounds);
  } else if (auto field = std::dynamic_pointer_cast<UITextField>(view)) {
    const bool empty = field->text().empty();
    TextLayout::drawInRect(context, empty ? field->placeholder() : field->text(),
                           textStyle(empty ? UIColor::placeholderTextColor() : field->textColor(),
                                     field->textAlignment(), 1, NSLineBreakByTruncatingTail, true),
                           bounds);
  } else if (auto textView = std::dynamic_pointer_cast<UITextView>(view)) {
    const bool empty = textView->text().empty();
    TextLayout::drawInRect(
        context, empty ? textView->placeholder() : textView->text(),
        textStyle(empty ? UIColor::placeholderTextColor() : textView->textColor(),
                  textView->textAlignment(), 0, NSLineBreakByWordWrapping, false),
        bounds);
  } else if (auto imageView = std::dynamic_pointer_cast<UIImageView>(view)) {
    if (Ref<UIImage> image = imageView->shownImage()) {
      image->drawInContext(context,
                           UIViewContentModeRect(view->contentMode(), image->size(), bounds));
    }
  }
}

// Background, the view's own drawing and its subviews in its bounds space (clipped when it
// clips), then the border over them all.
void drawLayer(const Ref<UIView>& view, const Look& look, CGContextRef context) {
  cairo_t* cr = context->cairo();
  // Paired with the restore after the subviews, which drops the clip before the border is drawn.
  DrawingLibrary::api().cairo_save(cr);
  if (look.clips) {
    addRoundedRect(cr, look.bounds, look.cornerRadius);
    DrawingLibrary::api().cairo_clip(cr);
  }
  if (shows(look.background)) {
    addRoundedRect(cr, look.bounds, look.cornerRadius);
    setSource(cr, look.background);
    DrawingLibrary::api().cairo_fill(cr);
  }
  drawControlContent(view, look.bounds, context);
  // Saving the state undoes what drawRect changes, and pushing the context makes it the current
  // one for UIKit drawing calls made inside.
  CGContextSaveGState(context);
  UIGraphicsPushContext(context);
  // A drawRect: added at run time (by a script's class) is reached by selector.
  static SEL drawRect = sel_registerName("drawRect:");
  if (view->respondsToSelector(drawRect)) {
    objc_msgSend<void>(view, drawRect, look.bounds);
  } else {
    view->drawRect(look.bounds);
  }
  UIGraphicsPopContext();
  CGContextRestoreGState(context);
  // Cairo's save and restore do not cover the current path, so one left over by drawRect would
  // join the next shape drawn.
  DrawingLibrary::api().cairo_new_path(cr);
  for (const Ref<UIView>& subview : view->subviews()) UIViewRenderer::renderView(subview, context);
  DrawingLibrary::api().cairo_restore(cr);
  if (look.borderWidth > 0 && shows(look.borderColor)) drawBorder(cr, look);
}

// From the superview's bounds space into the view's: to the center, through the transform
// (one that cannot be inverted is left out), back by half the size and by the bounds origin.
void enterView(cairo_t* cr, const Look& look) {
  // With position (100, 50), size 40 by 20, a zero bounds origin and no transform, the view's (0,
  // 0) lands at (80, 40). The transform sits between the two translations so that it turns and
  // scales about the centre.
  DrawingLibrary::api().cairo_translate(cr, look.position.x, look.position.y);
  const CGAffineTransform& t = look.transform;
  cairo_matrix_t by;
  DrawingLibrary::api().cairo_matrix_init(&by, t.a, t.b, t.c, t.d, t.tx, t.ty);
  // Inversion overwrites its argument, so it is tried on a copy. Passing a singular matrix to
  // cairo_transform would put the context in an error state, and nothing after it would be drawn.
  cairo_matrix_t inverse = by;
  if (DrawingLibrary::api().cairo_matrix_invert(&inverse) == CAIRO_STATUS_SUCCESS)
    DrawingLibrary::api().cairo_transform(cr, &by);
  DrawingLibrary::api().cairo_translate(cr, -look.bounds.size.width / 2 - look.bounds.origin.x,
                                        -look.bounds.size.height / 2 - look.bounds.origin.y);
}

bool drawable(const Look& look) {
  for (double v :
       {look.bounds.origin.x, look.bounds.origin.y, look.bounds.size.width, look.bounds.size.height,
        look.position.x, look.position.y, look.transform.a, look.transform.b, look.transform.c,
        look.transform.d, look.transform.tx, look.transform.ty}) {
    // One NaN or infinite value would spoil the cairo matrix for the whole subtree, so the view is
    // skipped, and its subviews with it.
    if (!std::isfinite(v)) return false;
  }
  return !look.hidden && look.opacity >= kInvisibleAlpha;
}

// Every visible window over black at the screen's scale; null when the screen makes no bitmap.
CairoSurfaceRef screenSurface() {
  const Ref<UIScreen> screen = UIScreen::mainScreen();
  const double scale = screen->scale();
  const CGSize size = screen->bounds().size;
  // Rounding up keeps a partly covered last pixel: 100.3 points at scale 3 are 300.9 pixels, so
  // the surface gets 301.
  CairoSurfaceRef surface =
      CairoPixels::newSurface(static_cast<int>(std::ceil(size.width * scale)),
                              static_cast<int>(std::ceil(size.height * scale)));
  if (!surface) return nullptr;
  CGContext context(surface.get(), scale);
  DrawingLibrary::api().cairo_set_source_rgb(context.cairo(), 0, 0, 0);
  DrawingLibrary::api().cairo_paint(context.cairo());
  for (const Ref<UIWindow>& window : UIApplication::sharedApplication()->windows()) {
    UIViewRenderer::renderView(window, &context);
  }
  return surface;
}

// Cairo calls this repeatedly with pieces of the PNG, so each piece is added to the string behind
// closure. The explicit length matters because the data can contain zero bytes.
cairo_status_t appendBytes(void* closure, const unsigned char* data, unsigned int length) {
  static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

}  // namespace

void UIViewRenderer::renderView(const Ref<UIView>& view, CGContextRef context) {
  if (!view || !context) return;
  const Look look = lookOf(view);
  if (!drawable(look)) return;
  cairo_t* cr = context->cairo();
  DrawingLibrary::api().cairo_save(cr);
  enterView(cr, look);
  // Drawn before drawLayer sets its clip, which would cut off the part of the shadow outside the
  // bounds.
  if (look.shadowOpacity > 0 && shows(look.shadowColor)) drawShadow(cr, look);
  const bool translucent = look.opacity < 1;
  // The group collects the view and its subviews as one picture that is then faded once. Fading
  // each shape by itself would let covered parts show through those above them.
  if (translucent) DrawingLibrary::api().cairo_push_group(cr);
  drawLayer(view, look, context);
  if (translucent) {
    DrawingLibrary::api().cairo_pop_group_to_source(cr);
    DrawingLibrary::api().cairo_paint_with_alpha(cr, look.opacity);
  }
  DrawingLibrary::api().cairo_restore(cr);
}

Ref<UIImage> UIViewRenderer::imageOfView(const Ref<UIView>& view, double scale) {
  if (!view) return nullptr;
  const Look look = lookOf(view);
  UIGraphicsBeginImageContextWithOptions(look.bounds.size, false, scale);
  CGContextRef context = UIGraphicsGetCurrentContext();
  // This Look has only the bounds set and defaults elsewhere, so only the bounds are tested for
  // being finite. The view's own position, transform, opacity and hidden flag play no part in its
  // image, while its subviews go through renderView and keep theirs.
  if (context && drawable({look.bounds})) {
    DrawingLibrary::api().cairo_translate(context->cairo(), -look.bounds.origin.x,
                                          -look.bounds.origin.y);
    drawLayer(view, look, context);
  }
  // Runs even when nothing was drawn, to balance the begin call above.
  return UIGraphicsEndImageContextTakingImage();
}

Ref<UIImage> UIViewRenderer::imageOfScreen() {
  CairoSurfaceRef surface = screenSurface();
  if (!surface) return nullptr;
  return UIImage::imageWithDrawing(std::move(surface), true, UIScreen::mainScreen()->scale());
}

bool UIViewRenderer::writeScreenPNG(const std::string& path) {
  CairoSurfaceRef surface = screenSurface();
  std::string png;
  // The steps run in order and stop at the first failure. The PNG is complete in memory before the
  // path is touched, so a missing surface or a failed encoding leaves an existing file as it was.
  return surface &&
         DrawingLibrary::api().cairo_surface_write_to_png_stream(surface.get(), appendBytes,
                                                                 &png) == CAIRO_STATUS_SUCCESS &&
         AtomicFile::write(path, png);
}
