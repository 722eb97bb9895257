// Rendering a tree of 1,000 views (250 cards with a rounded border, each holding an image view
// and two labels) to PNG through the view renderer, against drawing the same items straight
// with Cairo and Pango into a surface of the same size, in the same run. Both write PNG with
// Cairo's own writer; the drawing alone is timed too, since encoding weighs on both.
#include <cairo.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "bench/BenchDrawing.h"
#include "bench/BenchReport.h"
#include "bench/BenchTiming.h"
#include "platform/graphics/CairoPixels.h"
#include "platform/graphics/TextLayout.h"
#include "platform/graphics/UIGraphics.h"
#include "platform/graphics/UIViewContentMode.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UIViewRenderer.h"

namespace {

// Lays out one list of cards and paints it in two ways: as a view tree handed to the renderer, and
// by direct Cairo and Pango calls. The tree is built once, before timing, so the renderer's
// figures cover rendering and not building views. Each timed run makes a new surface, draws on it
// at the same scale and, when asked, encodes it in memory. The geometry is written out separately
// in buildTree and drawStraight, so a change to one must be made in the other for the ratios to
// compare equal work.
constexpr int kColumns = 5;
constexpr int kRows = 50;
constexpr double kCardWidth = 80;
constexpr double kCardHeight = 50;
constexpr int kRuns = 9;

// The frame is in points within the whole sheet; both painters place the card's contents relative
// to its origin.
struct Card {
  CGRect frame;
  std::string title;
  std::string detail;
};

std::vector<Card> cards() {
  std::vector<Card> all;
  const double w = kCardWidth;
  const double h = kCardHeight;
  for (int i = 0; i < kColumns * kRows; ++i) {
    // Fills row by row. Card 7 is in column 2, row 1, so its frame starts at (161, 51) and
    // measures 78 by 48, with the texts "Item 7" and "详情 49". The inset of 1 on each side leaves a
    // gap of 2 between neighbouring cards.
    all.push_back({CGRectMake((i % kColumns) * w + 1, (i / kColumns) * h + 1, w - 2, h - 2),
                   "Item " + std::to_string(i), "详情 " + std::to_string(i * 7)});
  }
  return all;
}

Ref<UILabel> label(CGRect frame, const std::string& text) {
  auto view = objc_new<UILabel>();
  view->initWithFrame(frame);
  view->setText(text);
  return view;
}

// Each card becomes a cell with three subviews, so 250 cards give 1,000 views below the root.
// Subview frames are relative to the cell, where drawStraight adds the card's origin itself.
Ref<UIView> buildTree(const std::vector<Card>& all, const Ref<UIImage>& image) {
  auto root = objc_new<UIView>();
  root->initWithFrame(CGRectMake(0, 0, kColumns * kCardWidth, kRows * kCardHeight));
  root->setBackgroundColor(UIColor::whiteColor());
  for (const Card& card : all) {
    auto cell = objc_new<UIView>();
    cell->initWithFrame(card.frame);
    cell->setBackgroundColor(UIColor::secondarySystemBackgroundColor());
    cell->layer()->setCornerRadius(4);
    cell->layer()->setBorderWidth(1);
    cell->layer()->setBorderColor(UIColor::systemGrayColor());
    auto icon = objc_new<UIImageView>();
    icon->initWithFrame(CGRectMake(2, 2, 24, 24));
    icon->setImage(image);
    icon->setContentMode(UIViewContentModeScaleAspectFit);
    cell->addSubview(icon);
    cell->addSubview(label(CGRectMake(28, 2, card.frame.size.width - 30, 24), card.title));
    cell->addSubview(label(CGRectMake(2, 26, card.frame.size.width - 4, 20), card.detail));
    root->addSubview(cell);
  }
  return root;
}

// One line at the label size, ellipsized at the end, centred in the rectangle's height.
void text(cairo_t* cr, PangoContext* context, const PangoFontDescription* font,
          const std::string& s, double x, double y, double w, double h) {
  PangoLayout* layout = pango_layout_new(context);
  pango_layout_set_font_description(layout, font);
  pango_layout_set_text(layout, s.c_str(), -1);
  // Pango takes widths in its own units, PANGO_SCALE to a point. Ellipsizing needs this width to
  // know where to cut.
  pango_layout_set_width(layout, static_cast<int>(w * PANGO_SCALE));
  pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_END);
  PangoRectangle logical;
  pango_layout_get_extents(layout, nullptr, &logical);
  const double top = y + (h - logical.height / double(PANGO_SCALE)) / 2;
  cairo_save(cr);
  // The clip is the line's own height, but starts no higher than the box and is no taller than it,
  // so an oversized line cannot spill out above or below.
  cairo_rectangle(cr, x, std::max(y, top), w, std::min(h, logical.height / double(PANGO_SCALE)));
  cairo_clip(cr);
  cairo_set_source_rgb(cr, 0, 0, 0);
  cairo_move_to(cr, x, top);
  pango_cairo_show_layout(cr, layout);
  // Cairo clips only ever shrink by intersection, so without the restore this one would cut off
  // everything drawn later.
  cairo_restore(cr);
  g_object_unref(layout);
}

// The same items, straight: no views, no layers, no drawing context of our own.
void drawStraight(cairo_t* cr, const std::vector<Card>& all, cairo_surface_t* icon,
                  PangoContext* context, const PangoFontDescription* font) {
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
  for (const Card& card : all) {
    const double x = card.frame.origin.x, y = card.frame.origin.y;
    const double w = card.frame.size.width, h = card.frame.size.height;
    // Radius 4 and the fill colour stand in for the cell's corner radius and background in the
    // tree.
    benchRoundedRect(cr, x, y, w, h, 4);
    cairo_set_source_rgb(cr, 242 / 255.0, 242 / 255.0, 247 / 255.0);
    cairo_fill(cr);
    cairo_save(cr);
    cairo_translate(cr, x + 2, y + 2);
    // The icon is treated as 32 units square; scaling by 0.75 brings it to the 24 points of the
    // image view.
    cairo_scale(cr, 24.0 / 32, 24.0 / 32);
    cairo_set_source_surface(cr, icon, 0, 0);
    // Extend is a property of the current source pattern, so it is set after the source. Padding
    // repeats the edge pixels when filtering samples past the border, where the default would
    // blend in transparency; the clip below then stops the repeated pixels from covering the card.
    cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
    cairo_rectangle(cr, 0, 0, 32, 32);
    cairo_clip(cr);
    cairo_paint(cr);
    cairo_restore(cr);
    text(cr, context, font, card.title, x + 28, y + 2, w - 30, 24);
    text(cr, context, font, card.detail, x + 2, y + 26, w - 4, 20);
    // A stroke is centred on its path, so insetting by half the line width keeps the whole border
    // inside the card, and radius 3.5 puts its outer edge on the fill's radius of 4. It comes
    // last, over the card's contents.
    benchRoundedRect(cr, x + 0.5, y + 0.5, w - 1, h - 1, 3.5);
    cairo_set_line_width(cr, 1);
    cairo_set_source_rgb(cr, 142 / 255.0, 142 / 255.0, 147 / 255.0);
    cairo_stroke(cr);
  }
}

// Cairo delivers the PNG in several pieces, so each is appended to the string passed as the
// closure.
cairo_status_t toString(void* closure, const unsigned char* data, unsigned int length) {
  static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

std::string png(cairo_surface_t* surface) {
  std::string bytes;
  cairo_surface_write_to_png_stream(surface, toString, &bytes);
  return bytes;
}

// The first call is not timed, so one-time costs such as filling font caches stay out of the
// median of the nine that follow.
double medianMs(const std::function<void()>& work) {
  work();
  std::vector<double> times;
  for (int i = 0; i < kRuns; ++i) times.push_back(millis(work));
  return median(times);
}

}  // namespace

int main() {
  const double scale = 2;
  // 5 columns of 80 points at scale 2 make 800 pixels; 50 rows of 50 make 5,000 in height.
  const int width = static_cast<int>(kColumns * kCardWidth * scale);
  const int height = static_cast<int>(kRows * kCardHeight * scale);
  const std::vector<Card> all = cards();
  const Ref<UIImage> image = benchPicture();
  const Ref<UIView> root = buildTree(all, image);
  CairoSurfaceRef icon = image->cairoSurface();
  PangoContext* pango = TextLayout::pangoContext();
  const PangoFontDescription* font = UIFont::systemFontOfSize(17)->pangoDescription();

  size_t viewCount = 0;
  // A std::function, because the lambda has to call itself by name. The root is not counted, only
  // what lies below it.
  std::function<void(const Ref<UIView>&)> count = [&](const Ref<UIView>& v) {
    for (const auto& s : v->subviews()) {
      ++viewCount;
      count(s);
    }
  };
  count(root);

  // Surface creation is part of the timed work here and in the renderer's version, so it weighs on
  // both sides alike.
  auto straight = [&](bool encode) {
    CairoSurfaceRef surface = CairoPixels::newSurface(width, height);
    cairo_t* cr = cairo_create(surface.get());
    cairo_scale(cr, scale, scale);
    drawStraight(cr, all, icon.get(), pango, font);
    cairo_destroy(cr);
    if (encode) png(surface.get());
  };
  auto rendered = [&](bool encode) {
    CairoSurfaceRef surface = CairoPixels::newSurface(width, height);
    // The context gets the same scale as the straight version, so the tree's points cover the same
    // pixels.
    CGContext context(surface.get(), scale);
    UIViewRenderer::renderView(root, &context);
    if (encode) png(surface.get());
  };
  // ORVO_BENCH_DUMP=FOLDER keeps one picture of each, to see that both drew the same.
  if (const char* dump = std::getenv("ORVO_BENCH_DUMP")) {
    // The flag chooses the painter here: true draws straight, false goes through the renderer.
    for (const auto& [name, draw] : {std::pair<const char*, bool>{"straight.png", true},
                                     std::pair<const char*, bool>{"renderer.png", false}}) {
      CairoSurfaceRef surface = CairoPixels::newSurface(width, height);
      if (draw) {
        cairo_t* cr = cairo_create(surface.get());
        cairo_scale(cr, scale, scale);
        drawStraight(cr, all, icon.get(), pango, font);
        cairo_destroy(cr);
      } else {
        CGContext context(surface.get(), scale);
        UIViewRenderer::renderView(root, &context);
      }
      cairo_surface_write_to_png(surface.get(), (std::string(dump) + "/" + name).c_str());
    }
  }
  const double straightDraw = medianMs([&] { straight(false); });
  const double rendererDraw = medianMs([&] { rendered(false); });
  // The PNG figures include drawing again from scratch, not encoding alone.
  const double straightPNG = medianMs([&] { straight(true); });
  const double rendererPNG = medianMs([&] { rendered(true); });

  std::printf("%zu views (250 cards: rounded border, image, two labels), %dx%d pixels\n", viewCount,
              width, height);
  std::printf("median of %d, ms\n", kRuns);
  std::printf("  draw only:   straight Cairo %7.1f   renderer %7.1f   ratio %.2f\n", straightDraw,
              rendererDraw, rendererDraw / straightDraw);
  std::printf("  draw + PNG:  straight Cairo %7.1f   renderer %7.1f   ratio %.2f (target 1.3)\n",
              straightPNG, rendererPNG, rendererPNG / straightPNG);
  // The limit of 1.3 applies to drawing plus encoding; the drawing ratio below is reported without
  // one.
  BenchReport::ratio("render 1,000 views to PNG vs straight Cairo", rendererPNG, straightPNG, "ms",
                     1.3);
  BenchReport::info("render 1,000 views, drawing only, vs straight Cairo", rendererDraw,
                    straightDraw, "ms");
  return 0;
}
