/*
 * Makes fonts as a family, a face and a clamped size, together with the Pango description built
 * from them. All the factories end in make(), which sets these fields once; fontWithName_size
 * first has to find the family among the installed ones. Ascender, descender and line height come
 * from metrics(), which asks Pango through the calling thread's context and keeps the answers in a
 * table shared by all threads.
 */
#include "platform/graphics/UIFont.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>
#include <tuple>

#include "platform/foundation/ASCIIText.h"
#include "platform/graphics/DrawingLibrary.h"
#include "platform/graphics/TextLayout.h"

namespace {

constexpr const char* kSystemFamily = "DejaVu Sans";
// Listed second in the description, so Pango turns to it for characters the first family lacks.
constexpr const char* kFallbackFamily = "WenQuanYi Micro Hei";

// The finite test comes first because NaN would pass through std::clamp. It also means that
// infinity gives 1, not 1000.
double clampSize(double size) {
  return std::isfinite(size) ? std::clamp(size, 1.0, 1000.0) : 1.0;
}

// The installed family of that name, spelt as installed; empty when there is none.
std::string installedFamily(const std::string& name) {
  PangoFontFamily** families = nullptr;
  int count = 0;
  DrawingLibrary::api().pango_font_map_list_families(
      DrawingLibrary::api().pango_cairo_font_map_get_default(), &families, &count);
  std::string found;
  const std::string wanted = ASCIIText::lowercased(name);
  for (int i = 0; i < count && found.empty(); ++i) {
    const char* family = DrawingLibrary::api().pango_font_family_get_name(families[i]);
    if (ASCIIText::lowercased(family) == wanted) found = family;
  }
  // Pango hands over the array but keeps the families in it, so the array alone is freed. The name
  // was copied into found before this.
  DrawingLibrary::api().g_free(families);
  return found;
}

// Takes the name by value where fontWithName_size takes a reference; this is the function
// registered with the script builder.
Ref<UIFont> fontWithNameBridge(std::string name, double size) {
  return UIFont::fontWithName_size(name, size);
}

}  // namespace

OBJC_IMPLEMENT(UIFont) {
  builder.scriptVisible()
      .scriptClassMethod<&UIFont::systemFontOfSize>("systemFontOfSize:")
      .scriptClassMethod<&UIFont::boldSystemFontOfSize>("boldSystemFontOfSize:")
      .scriptClassMethod<&fontWithNameBridge>("fontWithName:size:")
      .scriptMethod<&UIFont::fontName>("fontName")
      .scriptMethod<&UIFont::familyName>("familyName")
      .scriptMethod<&UIFont::pointSize>("pointSize")
      .scriptMethod<&UIFont::lineHeight>("lineHeight")
      .scriptMethod<&UIFont::fontWithSize>("fontWithSize:");
}

Ref<UIFont> UIFont::make(std::string family, std::string name, double size, bool bold,
                         bool italic) {
  auto font = objc_new<UIFont>();
  // Clamped before use, so pointSize(), the Pango description and the metrics key agree on one
  // size.
  font->size_ = clampSize(size);
  font->bold_ = bold;
  font->italic_ = italic;
  PangoFontDescription* description = DrawingLibrary::api().pango_font_description_new();
  // The fallback goes into the description but not into family_, so familyName() reports the one
  // family and fontWithSize() does not add the fallback twice.
  const std::string families = family + "," + kFallbackFamily;
  DrawingLibrary::api().pango_font_description_set_family(description, families.c_str());
  DrawingLibrary::api().pango_font_description_set_weight(
      description, bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
  DrawingLibrary::api().pango_font_description_set_style(
      description, italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
  // Absolute: one point of the font is one unit of the context, whatever its resolution.
  DrawingLibrary::api().pango_font_description_set_absolute_size(description,
                                                                 font->size_ * PANGO_SCALE);
  // The deleter travels with the shared pointer, so code that sees just the forward declaration of
  // the type can still release it.
  font->description_.reset(description, [](PangoFontDescription* owned) {
    DrawingLibrary::api().pango_font_description_free(owned);
  });
  font->family_ = std::move(family);
  font->name_ = std::move(name);
  return font;
}

Ref<UIFont> UIFont::systemFontOfSize(double size) {
  // The second argument is what fontName() reports; the family alone decides which glyphs are
  // used.
  return make(kSystemFamily, ".SFUI-Regular", size, false, false);
}

Ref<UIFont> UIFont::boldSystemFontOfSize(double size) {
  // Reported as semibold but drawn with Pango's bold weight, since make() knows just normal and
  // bold.
  return make(kSystemFamily, ".SFUI-Semibold", size, true, false);
}

Ref<UIFont> UIFont::italicSystemFontOfSize(double size) {
  return make(kSystemFamily, ".SFUI-Italic", size, false, true);
}

Ref<UIFont> UIFont::fontWithName_size(const std::string& name, double size) {
  std::string base = name;
  bool bold = false;
  bool italic = false;
  // Splits at the last dash, so "My-Font-Bold" looks for family "My-Font" in bold. An ending that
  // is not a known face stays part of the name: "My-Font" is looked up whole.
  if (const auto dash = name.rfind('-'); dash != std::string::npos) {
    const std::string face = ASCIIText::lowercased(name.substr(dash + 1));
    bold = face == "bold" || face == "bolditalic";
    italic = face == "italic" || face == "oblique" || face == "bolditalic";
    if (bold || italic) base = name.substr(0, dash);
  }
  std::string family = installedFamily(base);
  if (family.empty()) return nullptr;
  return make(std::move(family), name, size, bold, italic);
}

Ref<UIFont> UIFont::fontWithSize(double size) {
  // The family is already in its installed spelling, so no search is needed and this does not
  // answer null.
  return make(family_, name_, size, bold_, italic_);
}

// A font's metrics never change, and asking Pango costs a font lookup each time (text measured
// in a bounded height asks for the line height on every measure), so they are asked once per
// family, size and face, process-wide. A page can make fonts of any size: the table is
// emptied when it grows past a bound rather than kept growing.
UIFont::Metrics UIFont::metrics() const {
  using Key = std::tuple<std::string, double, bool, bool>;
  static std::mutex mutex;
  static std::map<Key, Metrics> known;
  constexpr std::size_t kMostKnown = 256;
  // The clamped size is never NaN, which would break the ordering the map relies on.
  Key key{family_, size_, bold_, italic_};
  // Held through the Pango call too, so threads asking for the same font at once cause one lookup.
  std::lock_guard lock(mutex);
  if (const auto found = known.find(key); found != known.end()) return found->second;
  PangoFontMetrics* metrics = DrawingLibrary::api().pango_context_get_metrics(
      TextLayout::pangoContext(), description_.get(), nullptr);
  // Pango counts in units of 1/PANGO_SCALE. The cast to double keeps the fractions that integer
  // division would drop. Both values are copied out before the metrics are released.
  const Metrics answer{
      DrawingLibrary::api().pango_font_metrics_get_ascent(metrics) / double(PANGO_SCALE),
      DrawingLibrary::api().pango_font_metrics_get_descent(metrics) / double(PANGO_SCALE)};
  DrawingLibrary::api().pango_font_metrics_unref(metrics);
  // Emptied before the insertion, so the table never holds more than 256 entries.
  if (known.size() >= kMostKnown) known.clear();
  known.emplace(std::move(key), answer);
  return answer;
}

double UIFont::ascender() const {
  return metrics().ascender;
}

double UIFont::descender() const {
  // Below the baseline, negative as on the device.
  return -metrics().descender;
}

double UIFont::lineHeight() const {
  // Adds the raw descent, which is positive here, unlike descender(): 16 above and 4 below give
  // 20.
  const Metrics m = metrics();
  return m.ascender + m.descender;
}

// The name is left out, so a font found by name equals a system font with the same family, size
// and face.
bool UIFont::isEqual(const Ref<NSObject>& other) const {
  auto font = std::dynamic_pointer_cast<UIFont>(other);
  return font && font->family_ == family_ && font->size_ == size_ && font->bold_ == bold_ &&
         font->italic_ == italic_;
}
