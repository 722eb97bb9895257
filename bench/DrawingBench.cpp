// Native drawing views and bitmaps, each beside the plain library doing the same work in the
// same run, the sides taking turns in every round; each figure is the median of the rounds.
// - A native view holding 500 draw items (300 rectangles, a third of them rounded with a
//   border; 150 texts in two fonts; 50 images) snapshotted through the view renderer, against
//   drawing the same items straight with Cairo and Pango on a surface of the same size.
// - A 12-megapixel PNG read into a bitmap and saved as JPEG quality 50, the way `load:` and
//   `save:` do it, against `vips copy in.png out.jpg[Q=50]` and ImageMagick's convert.
#include <cairo.h>
#include <pango/pangocairo.h>
#include <unistd.h>
#include <vips/vips.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "bench/BenchDrawing.h"
#include "bench/BenchPictures.h"
#include "bench/BenchReport.h"
#include "bench/BenchTiming.h"
#include "host/NXNativeView.h"
#include "platform/graphics/CairoPixels.h"
#include "platform/graphics/ImageCodec.h"
#include "platform/graphics/TextLayout.h"
#include "platform/graphics/UIFont.h"
#include "platform/graphics/UIGraphics.h"
#include "platform/uikit/UIViewRenderer.h"
#include "plugins/ui/NXBitmapObj.h"

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

// The view's size is in its own units, and kScale turns it into pixels: 400 x 600 at 2 makes an
// 800 x 1200 surface. Every side draws at this size, so a change here reaches all of them alike.
constexpr double kWidth = 400;
constexpr double kHeight = 600;
constexpr double kScale = 2;
constexpr int kRects = 300;
constexpr int kTexts = 150;
constexpr int kImages = 50;
constexpr int kRounds = 9;
constexpr int kPhotoRounds = 5;
constexpr double kTextSize = 14;
const char* const kSerif = "DejaVu Serif";

// Places spread over the view, overlapping as a busy page's do.
CGRect place(int i, double w, double h) {
  // The remainder is taken against the room left after the box's own size, so a box never sticks
  // out of the view. For i = 10 and a 40 x 24 box, x is 370 mod 360 = 10 and y is 530 mod 576 =
  // 530. The box must be smaller than the view, or the divisor is no longer positive.
  return CGRectMake(std::fmod(i * 37.0, kWidth - w), std::fmod(i * 53.0, kHeight - h), w, h);
}

Json position(CGRect r) {
  return {{"left", r.origin.x},
          {"top", r.origin.y},
          {"width", r.size.width},
          {"height", r.size.height}};
}

// Worked out once and read by both sides, so the two drawings cannot drift apart in their places
// or words. words[i] belongs to texts[i], and the two must stay the same length.
struct Items {
  std::vector<CGRect> rects, texts, images;
  std::vector<std::string> words;
};

Items items() {
  Items all;
  for (int i = 0; i < kRects; ++i) all.rects.push_back(place(i, 40, 24));
  for (int i = 0; i < kTexts; ++i) {
    // The index runs on from the rectangles (300 to 449 here, 450 to 499 for the images), so each
    // kind carries on the same walk over the view instead of starting again on the first
    // rectangles' places.
    all.texts.push_back(place(i + kRects, 120, 24));
    // Latin and Chinese in one string, so each text makes the layout deal with two scripts.
    all.words.push_back("Item " + std::to_string(i) + " 详情");
  }
  for (int i = 0; i < kImages; ++i) all.images.push_back(place(i + kRects + kTexts, 24, 24));
  return all;
}

bool styled(int i) {
  // Picks 0, 3, 6 and so on, which is 100 of the 300 rectangles. Both sides ask this function, so
  // the same ones are rounded and bordered.
  return i % 3 == 0;
}

double channel(int i, int shift) {
  // The product is shifted first and masked after. For i = 10 the product is 710: shift 0 gives
  // 198, shift 2 gives 177 and shift 4 gives 44, each then divided by 255 for Cairo's 0 to 1
  // range.
  return ((i * 71 >> shift) & 0xFF) / 255.0;
}

std::string colorText(int i) {
  // Exactly enough for the hash sign, six hex digits and the closing null.
  char text[8];
  // Must keep the same multiplier and shifts as channel(), or the two sides fill with different
  // colours. For i = 10 it gives #C6B12C, the bytes 198, 177 and 44.
  std::snprintf(text, sizeof text, "#%02X%02X%02X", (i * 71) & 0xFF, (i * 71 >> 2) & 0xFF,
                (i * 71 >> 4) & 0xFF);
  return text;
}

Ref<NXNativeView> nativeView(const Items& all, const Ref<UIImage>& image) {
  auto view = objc_new<NXNativeView>();
  view->initWithFrame(CGRectMake(0, 0, kWidth, kHeight));
  view->setBackgroundColor(UIColor::whiteColor());
  // Rectangles, then texts, then images, the order drawStraight also uses. The items overlap, so
  // another order would change which one ends up on top.
  for (int i = 0; i < kRects; ++i) {
    // A plain rectangle passes its colour as a bare string, a styled one an object. Both branches
    // are wrapped in Json because the conditional needs one common type.
    const Json fill = styled(i) ? Json{{"color", colorText(i)},
                                       {"radius", 4},
                                       {"borderColor", "#333333"},
                                       {"borderWidth", 1}}
                                : Json(colorText(i));
    view->drawRect_fillColor_DrawID(position(all.rects[i]), fill, std::nullopt);
  }
  for (int i = 0; i < kTexts; ++i) {
    Json styles{{"size", kTextSize}, {"color", "#000000"}};
    // Odd texts name the serif family and even ones leave the family out; drawStraight picks its
    // font by the same parity.
    if (i % 2) styles["family"] = kSerif;
    view->drawText_isRichText_inRect_textStyles_DrawID(all.words[i], false, position(all.texts[i]),
                                                       styles, std::nullopt);
  }
  for (int i = 0; i < kImages; ++i) {
    view->drawImage_clipRect_inRect_DrawID(image, Json(), position(all.images[i]), std::nullopt);
  }
  return view;
}

void rect(cairo_t* cr, int i, CGRect r) {
  const double x = r.origin.x, y = r.origin.y, w = r.size.width, h = r.size.height;
  cairo_set_source_rgb(cr, channel(i, 0), channel(i, 2), channel(i, 4));
  if (!styled(i)) {
    cairo_rectangle(cr, x, y, w, h);
    cairo_fill(cr);
    return;
  }
  // The fill uses up the current path, so the border needs a path of its own.
  benchRoundedRect(cr, x, y, w, h, 4);
  cairo_fill(cr);
  // A stroke lies half on each side of its path. Moving the path in by 0.5 and cutting the radius
  // from 4 to 3.5 keeps the 1-unit border inside the box, with its outer edge on the filled
  // shape's edge. A 40 x 24 box is stroked along a 39 x 23 path.
  benchRoundedRect(cr, x + 0.5, y + 0.5, w - 1, h - 1, 3.5);
  // 0.2 is 51/255, the same grey as the native side's #333333.
  cairo_set_source_rgb(cr, 0.2, 0.2, 0.2);
  cairo_set_line_width(cr, 1);
  cairo_stroke(cr);
}

// Wrapped at the box's width, centred in its height, cut to the box.
void text(cairo_t* cr, PangoContext* context, const PangoFontDescription* font,
          const std::string& s, CGRect r) {
  PangoLayout* layout = pango_layout_new(context);
  pango_layout_set_font_description(layout, font);
  pango_layout_set_text(layout, s.c_str(), -1);
  // Pango counts layout widths in 1/1024 units, so a 120-wide box becomes 122880. The wrap mode
  // has an effect only once a width is set.
  pango_layout_set_width(layout, static_cast<int>(r.size.width * PANGO_SCALE));
  pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
  int width = 0, height = 0;
  pango_layout_get_pixel_size(layout, &width, &height);
  cairo_save(cr);
  cairo_rectangle(cr, r.origin.x, r.origin.y, r.size.width, r.size.height);
  cairo_clip(cr);
  cairo_set_source_rgb(cr, 0, 0, 0);
  // A 17-high text in a 24-high box starts 3.5 down. A text taller than its box starts at the top
  // edge, so the clip cuts its end and not its first line.
  cairo_move_to(cr, r.origin.x, r.origin.y + std::max(0.0, (r.size.height - height) / 2));
  pango_cairo_show_layout(cr, layout);
  cairo_restore(cr);
  g_object_unref(layout);
}

void image(cairo_t* cr, cairo_surface_t* icon, CGRect r) {
  cairo_save(cr);
  cairo_rectangle(cr, r.origin.x, r.origin.y, r.size.width, r.size.height);
  cairo_clip(cr);
  // Translate comes before scale, so the box's origin is not scaled as well. The source is set
  // after both, because Cairo fixes a source's placement by the transform in force at that moment.
  cairo_translate(cr, r.origin.x, r.origin.y);
  // Maps 32 source pixels onto the box's side: a 24-unit box gives a factor of 0.75.
  cairo_scale(cr, r.size.width / 32, r.size.height / 32);
  cairo_set_source_surface(cr, icon, 0, 0);
  cairo_paint(cr);
  cairo_restore(cr);
}

// The same items, straight: no view, no draw-item list, no drawing context of our own.
CairoSurfaceRef drawStraight(const Items& all, cairo_surface_t* icon,
                             const PangoFontDescription* sans, const PangoFontDescription* serif) {
  CairoSurfaceRef surface = CairoPixels::newSurface(static_cast<int>(kWidth * kScale),
                                                    static_cast<int>(kHeight * kScale));
  cairo_t* cr = cairo_create(surface.get());
  // From here on, coordinates are in the view's units, so the places in Items serve unchanged.
  cairo_scale(cr, kScale, kScale);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
  // Fetched once for all the texts and not released here.
  PangoContext* context = TextLayout::pangoContext();
  for (int i = 0; i < kRects; ++i) rect(cr, i, all.rects[i]);
  for (int i = 0; i < kTexts; ++i)
    text(cr, context, i % 2 ? serif : sans, all.words[i], all.texts[i]);
  for (int i = 0; i < kImages; ++i) image(cr, icon, all.images[i]);
  cairo_destroy(cr);
  return surface;
}

// Medians (ms) of the sides, after a warm-up of each, taking turns in every round; negative
// for a side that failed.
std::vector<double> alternated(const std::vector<std::function<bool()>>& sides, int rounds) {
  std::vector<bool> ok;
  // The warm-up run also decides whether a side takes part: one that fails here is never timed.
  for (const auto& side : sides) ok.push_back(side());
  std::vector<std::vector<double>> times(sides.size());
  for (int round = 0; round < rounds; ++round) {
    for (std::size_t i = 0; i < sides.size(); ++i) {
      // The timed run overwrites the side's flag, so a failure in any round drops it from the
      // later rounds and its median becomes -1, whatever times it had gathered.
      if (ok[i]) times[i].push_back(millis([&] { ok[i] = sides[i](); }));
    }
  }
  std::vector<double> medians;
  for (std::size_t i = 0; i < sides.size(); ++i) medians.push_back(ok[i] ? median(times[i]) : -1);
  return medians;
}

void drawingRows() {
  const Items all = items();
  const Ref<UIImage> icon = benchPicture();
  const Ref<NXNativeView> view = nativeView(all, icon);
  CairoSurfaceRef iconSurface = icon->cairoSurface();
  const PangoFontDescription* sans = UIFont::systemFontOfSize(kTextSize)->pangoDescription();
  const PangoFontDescription* serif =
      UIFont::fontWithName_size(kSerif, kTextSize)->pangoDescription();
  // Writes both sides' pictures into the folder this variable names, to compare them by eye. It
  // happens before the timed runs, so it adds nothing to the figures.
  if (const char* dump = std::getenv("ORVO_BENCH_DUMP")) {
    cairo_surface_write_to_png(drawStraight(all, iconSurface.get(), sans, serif).get(),
                               (std::string(dump) + "/straight.png").c_str());
    CairoSurfaceRef ours = UIViewRenderer::imageOfView(view, kScale)->cairoSurface();
    cairo_surface_write_to_png(ours.get(), (std::string(dump) + "/snapshot.png").c_str());
  }
  // The renderer's drawing alone, into a surface as the straight side's, without the
  // snapshot's image made of it.
  auto rendered = [&] {
    CairoSurfaceRef surface = CairoPixels::newSurface(static_cast<int>(kWidth * kScale),
                                                      static_cast<int>(kHeight * kScale));
    // Declared after the surface, so it is destroyed first and the surface outlives the context
    // drawing into it.
    CGContext context(surface.get(), kScale);
    UIViewRenderer::renderView(view, &context);
    return surface != nullptr;
  };
  // The results keep the order of the sides: ms[0] is the snapshot, ms[1] the straight drawing,
  // ms[2] the drawing alone.
  const std::vector<double> ms =
      alternated({
                     [&] { return UIViewRenderer::imageOfView(view, kScale) != nullptr; },
                     [&] { return drawStraight(all, iconSurface.get(), sans, serif) != nullptr; },
                     rendered,
                 },
                 kRounds);
  std::printf(
      "native view: %zu items, %dx%d pixels: snapshot %.1f ms, straight %.1f ms, "
      "drawing only %.1f ms\n",
      view->drawItems().size(), static_cast<int>(kWidth * kScale),
      static_cast<int>(kHeight * kScale), ms[0], ms[1], ms[2]);
  BenchReport::ratio("native view 500 items snapshot vs straight Cairo/Pango", ms[0], ms[1], "ms",
                     1.3);
  BenchReport::info("native view 500 items, drawing only, vs straight Cairo/Pango", ms[2], ms[1],
                    "ms");
}

bool writePhoto(const fs::path& path, int width, int height) {
  return writeCameraLikePicture(width, height, [&](VipsImage* picture) {
    // The null pointer ends vips' list of optional arguments; a return of 0 means success.
    return vips_pngsave(picture, path.c_str(), nullptr) == 0;
  });
}

bool run(const std::string& command) {
  // True only when the shell reports exit status 0, so a tool that is not installed counts as a
  // failed side.
  return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}

// What `load:` and `save:` do off the main thread, one after the other.
bool loadAndSave(const fs::path& source, const fs::path& target) {
  const NXBitmapObj::Loaded loaded = NXBitmapObj::readFile(source.string());
  if (loaded.code != NXBitmapObj::kOK) return false;
  NXBitmapObj::SaveRequest request;
  request.image = loaded.image;
  request.target = target.string();
  // Each round writes to the same target, so from the second run on the file is already there.
  request.overwrite = true;
  // Matches the Q=50 and -quality 50 given to the two tools.
  request.quality = 0.5;
  return NXBitmapObj::saveToFile(request).code == NXBitmapObj::kOK;
}

int bitmapRows() {
  // The process id in the name keeps two runs at the same time out of each other's files.
  const fs::path dir =
      fs::temp_directory_path() / ("orvo_drawing_bench_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const fs::path source = dir / "in.png";
  if (!writePhoto(source, 4000, 3000)) {
    std::fprintf(stderr, "could not make the source picture\n");
    return 1;
  }
  const std::string in = source.string();
  // The vips target is quoted because the shell would otherwise read the square brackets as a file
  // name pattern.
  const std::vector<double> ms = alternated(
      {
          [&] { return loadAndSave(source, dir / "ours.jpg"); },
          [&] { return run("vips copy " + in + " '" + (dir / "vips.jpg").string() + "[Q=50]'"); },
          [&] {
            return run("/usr/bin/convert " + in + " -quality 50 " + (dir / "im.jpg").string());
          },
      },
      kPhotoRounds);
  // Reads the source's size, so it has to come before the folder is removed.
  std::printf(
      "bitmap: 12 MP PNG (%.1f MB) -> JPEG quality 50: ours %.0f ms, vips %.0f ms, "
      "convert %.0f ms\n",
      static_cast<double>(fs::file_size(source)) / 1e6, ms[0], ms[1], ms[2]);
  BenchReport::ratio("bitmap load: + save: 12 MP PNG to JPEG Q50 vs vips copy", ms[0], ms[1], "ms",
                     1.2);
  BenchReport::ratio("bitmap load: + save: 12 MP PNG to JPEG Q50 vs convert", ms[0], ms[2], "ms",
                     1.0);
  fs::remove_all(dir);
  // Only our side and vips decide the exit status; if convert fails, its figure is -1 and the run
  // still ends with 0.
  return ms[0] < 0 || ms[1] < 0 ? 1 : 0;
}

}  // namespace

int main() {
  // Comes before both parts, as each of them makes pictures. The exit status is the bitmap part's
  // alone, since drawingRows returns nothing.
  ImageCodec::start();
  drawingRows();
  return bitmapRows();
}
