/*
 * Measures and draws text with Pango. Both entry points take the same path: `lineBudget` turns the
 * style and height into a number of lines, `build` sets up a layout, and `shownLines` walks its
 * lines up to that budget. Drawing then clips to the lines counted, so what is drawn agrees with
 * what was measured. The Pango context and the fallback font belong to the calling thread, so a
 * layout is made, used and released on one thread.
 */
#include "platform/graphics/TextLayout.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <memory>

#include "platform/foundation/UTF8.h"
#include "platform/graphics/DrawingLibrary.h"

namespace {

struct Unref {
  void operator()(void* object) const { DrawingLibrary::api().g_object_unref(object); }
};
using LayoutRef = std::unique_ptr<PangoLayout, Unref>;

// Zero, negative, infinite and NaN limits all count as no limit.
bool bounded(double value) {
  return std::isfinite(value) && value > 0;
}

// Pango needs valid UTF-8 without NUL characters.
std::string cleaned(const std::string& text) {
  std::string out;
  UTF8::appendRepairing(out, text);
  std::erase(out, '\0');
  return out;
}

PangoEllipsizeMode ellipsisOf(NSLineBreakMode mode) {
  switch (mode) {
    case NSLineBreakByTruncatingHead:
      return PANGO_ELLIPSIZE_START;
    case NSLineBreakByTruncatingTail:
      return PANGO_ELLIPSIZE_END;
    case NSLineBreakByTruncatingMiddle:
      return PANGO_ELLIPSIZE_MIDDLE;
    default:
      return PANGO_ELLIPSIZE_NONE;
  }
}

PangoAlignment alignmentOf(NSTextAlignment alignment) {
  switch (alignment) {
    case NSTextAlignmentCenter:
      return PANGO_ALIGN_CENTER;
    case NSTextAlignmentRight:
      return PANGO_ALIGN_RIGHT;
    // Justified text also lands here; `build` turns on the stretching separately.
    default:
      return PANGO_ALIGN_LEFT;
  }
}

// The label font is made once per thread: most labels draw with it.
const Ref<UIFont>& fontOf(const TextStyle& style) {
  thread_local const Ref<UIFont> labelFont = UIFont::systemFontOfSize(UIFont::labelFontSize());
  // The reference points into the style or to the thread's own font, so the style must outlive its
  // use.
  return style.font ? style.font : labelFont;
}

// How many lines may show: the style's count, and what the height holds (at least one).
long lineBudget(const TextStyle& style, const Ref<UIFont>& font, double height) {
  // LONG_MAX stands for no limit, and `build` tests for it.
  long budget = style.numberOfLines > 0 ? style.numberOfLines : LONG_MAX;
  if (bounded(height)) {
    // With a line height of 20, a height of 50 gives 2 lines, and a height of 10 still gives 1.
    budget = std::min(budget, std::max(1L, static_cast<long>(height / font->lineHeight())));
  }
  return budget;
}

LayoutRef build(const std::string& text, const TextStyle& style, CGSize limit, long budget) {
  LayoutRef layout(DrawingLibrary::api().pango_layout_new(TextLayout::pangoContext()));
  PangoLayout* l = layout.get();
  const std::string clean = cleaned(text);
  DrawingLibrary::api().pango_layout_set_text(l, clean.data(), static_cast<int>(clean.size()));
  DrawingLibrary::api().pango_layout_set_font_description(l, fontOf(style)->pangoDescription());
  DrawingLibrary::api().pango_layout_set_alignment(l, alignmentOf(style.alignment));
  DrawingLibrary::api().pango_layout_set_justify(l, style.alignment == NSTextAlignmentJustified);
  // A single clipped line gets no width: with one, Pango would wrap it at a word instead of
  // letting it run on to the edge.
  const bool oneClippedLine =
      style.numberOfLines == 1 && style.lineBreakMode == NSLineBreakByClipping;
  if (bounded(limit.width) && !oneClippedLine) {
    // Pango counts in 1/1024 units; the cap of 1e6 makes at most 1,024,000,000, which fits an int.
    DrawingLibrary::api().pango_layout_set_width(
        l, static_cast<int>(std::min(limit.width, 1e6) * PANGO_SCALE));
    DrawingLibrary::api().pango_layout_set_wrap(l, style.lineBreakMode == NSLineBreakByCharWrapping
                                                       ? PANGO_WRAP_CHAR
                                                       : PANGO_WRAP_WORD_CHAR);
  }
  const PangoEllipsizeMode ellipsis = ellipsisOf(style.lineBreakMode);
  // Without a budget the ellipsis stays off, because Pango's default height would cut each
  // paragraph to one line.
  if (ellipsis != PANGO_ELLIPSIZE_NONE && budget != LONG_MAX) {
    DrawingLibrary::api().pango_layout_set_ellipsize(l, ellipsis);
    // Negative: the most lines a paragraph may take, the last one ellipsized.
    DrawingLibrary::api().pango_layout_set_height(l, -static_cast<int>(std::min(budget, 10000L)));
  }
  return layout;
}

struct Shown {
  TextLayout::Measure measure;
  double width = 0;  // unrounded
  double height = 0;
};

Shown shownLines(PangoLayout* layout, long budget) {
  Shown shown;
  const long total = DrawingLibrary::api().pango_layout_get_line_count(layout);
  PangoLayoutIter* iter = DrawingLibrary::api().pango_layout_get_iter(layout);
  // A layout has at least one line, even for empty text, so the iterator starts on a valid one.
  do {
    // Pango's line limit holds per paragraph, so the total is cut here: two paragraphs of 2 lines
    // under a budget of 2 make 4 lines, of which 2 are counted.
    if (shown.measure.lines == budget) break;
    PangoRectangle logical;
    DrawingLibrary::api().pango_layout_iter_get_line_extents(iter, nullptr, &logical);
    shown.width = std::max(shown.width, logical.width / double(PANGO_SCALE));
    // The bottom edge of the latest line, measured from the layout's top, so it is overwritten and
    // not summed.
    shown.height = (logical.y + logical.height) / double(PANGO_SCALE);
    ++shown.measure.lines;
  } while (DrawingLibrary::api().pango_layout_iter_next_line(iter));
  DrawingLibrary::api().pango_layout_iter_free(iter);
  shown.measure.truncated =
      shown.measure.lines < total || DrawingLibrary::api().pango_layout_is_ellipsized(layout);
  // Rounded up so that a box of this size is not smaller than the text: 40.2 becomes 41.
  shown.measure.size = CGSizeMake(std::ceil(shown.width), std::ceil(shown.height));
  return shown;
}

}  // namespace

PangoContext* TextLayout::pangoContext() {
  thread_local std::unique_ptr<PangoContext, Unref> context = [] {
    PangoContext* made = DrawingLibrary::api().pango_font_map_create_context(
        DrawingLibrary::api().pango_cairo_font_map_get_default());
    // Unhinted metrics: text measures the same at every scale it is drawn at.
    cairo_font_options_t* options = DrawingLibrary::api().cairo_font_options_create();
    DrawingLibrary::api().cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    DrawingLibrary::api().cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    DrawingLibrary::api().pango_cairo_context_set_font_options(made, options);
    // The context has taken its own copy of the options.
    DrawingLibrary::api().cairo_font_options_destroy(options);
    return std::unique_ptr<PangoContext, Unref>(made);
  }();
  return context.get();
}

TextLayout::Measure TextLayout::measure(const std::string& text, const TextStyle& style,
                                        CGSize limit) {
  // Pango would report one line of the font's height for empty text.
  if (text.empty()) return {};
  const long budget = lineBudget(style, fontOf(style), limit.height);
  LayoutRef layout = build(text, style, limit, budget);
  return shownLines(layout.get(), budget).measure;
}

void TextLayout::drawInRect(CGContextRef context, const std::string& text, const TextStyle& style,
                            CGRect rect) {
  // A negative width or height is turned positive first, with the origin moved to match.
  rect = CGRectStandardize(rect);
  if (!context || CGRectIsEmpty(rect) || text.empty()) return;
  for (double v : {rect.origin.x, rect.origin.y, rect.size.width, rect.size.height}) {
    if (!std::isfinite(v)) return;
  }
  const long budget = lineBudget(style, fontOf(style), rect.size.height);
  LayoutRef layout = build(text, style, rect.size, budget);
  const Shown shown = shownLines(layout.get(), budget);
  double top = rect.origin.y;
  // Text taller than the rectangle starts above it: 30 high in a rectangle at y 10 and 20 high
  // gives a top of 5.
  if (style.centeredVertically) top += (rect.size.height - shown.height) / 2;
  const Ref<UIColor> color = style.color ? style.color : UIColor::blackColor();
  context->withOwnPath([&](cairo_t* cr) {
    DrawingLibrary::api().cairo_save(cr);
    // The clip starts no higher than the rectangle and ends with the counted lines, hiding layout
    // lines past the budget. In the example above it covers y 10 to 30.
    DrawingLibrary::api().cairo_rectangle(cr, rect.origin.x, std::max(top, rect.origin.y),
                                          rect.size.width,
                                          std::min(shown.height, rect.size.height));
    DrawingLibrary::api().cairo_clip(cr);
    // The two alphas multiply: 0.5 in the colour and 0.5 in the context draw at 0.25.
    DrawingLibrary::api().cairo_set_source_rgba(cr, color->red(), color->green(), color->blue(),
                                                color->alpha() * context->state().alpha);
    // The current point becomes the layout's top left corner, not its baseline.
    DrawingLibrary::api().cairo_move_to(cr, rect.origin.x, top);
    DrawingLibrary::api().pango_cairo_show_layout(cr, layout.get());
    DrawingLibrary::api().cairo_restore(cr);
  });
}
