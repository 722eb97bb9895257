/*
 * Draws one recorded item of a native view with cairo and Pango. The factories only store the
 * page's JSON; nothing is parsed until a drawing, when the position is resolved against the view's
 * current size and the kind picks one of the draw methods. Those read their styles through small
 * lenient helpers that fall back to defaults instead of failing. Cairo state changed for an item
 * is saved and restored around it, so no clip, colour or operator leaks into the next one.
 */
#include "host/NXNVDrawItem.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "host/MVRFrameStyle.h"
#include "host/NXNVRichText.h"
#include "host/NXNativeView.h"
#include "platform/foundation/UTF8.h"
#include "platform/graphics/DrawingLibrary.h"
#include "platform/graphics/TextLayout.h"
#include "platform/graphics/UIFont.h"
#include "platform/objc/ClassBuilder.h"

OBJC_IMPLEMENT(NXNVDrawItem) {}

namespace {

using Json = nlohmann::ordered_json;

const DrawingLibrary& api() {
  return DrawingLibrary::api();
}

// Returns a shared null for a missing key or a non-object, so callers can pass null styles and
// chain lookups without checks.
const Json& field(const Json& object, const char* key) {
  static const Json none;
  if (!object.is_object()) return none;
  auto found = object.find(key);
  return found == object.end() ? none : *found;
}

std::string stringField(const Json& object, const char* key) {
  const Json& value = field(object, key);
  return value.is_string() ? value.get<std::string>() : std::string();
}

// A number, or a text such as "12" or "12px"; `fallback` otherwise.
double pointsField(const Json& object, const char* key, double fallback) {
  const Json& value = field(object, key);
  double number = fallback;
  if (value.is_number()) {
    number = value.get<double>();
  } else if (value.is_string()) {
    const std::string text = value.get<std::string>();
    char* end = nullptr;
    const double parsed = std::strtod(text.c_str(), &end);
    // strtod stops at the first character that is not part of a number: "12px" gives 12, while
    // "abc" leaves end at the start and keeps the fallback.
    if (end != text.c_str()) number = parsed;
  }
  // strtod also accepts "inf" and "nan", which must not reach the geometry.
  return std::isfinite(number) ? number : fallback;
}

Ref<UIColor> colorField(const Json& object, const char* key, const Ref<UIColor>& fallback) {
  auto color = MVRFrameStyle::colorFromText(stringField(object, key));
  return color ? color : fallback;
}

void setSource(cairo_t* cr, const Ref<UIColor>& color) {
  api().cairo_set_source_rgba(cr, color->red(), color->green(), color->blue(), color->alpha());
}

// Only adds the outline to the current path; the caller fills or strokes it. The radius is held to
// half the shorter side, so 30 on a 100 by 40 box becomes 20 and the corners never overlap.
void roundedRect(cairo_t* cr, CGRect box, double radius) {
  const double x = box.origin.x, y = box.origin.y, w = box.size.width, h = box.size.height;
  const double r = std::clamp(radius, 0.0, std::min(w, h) / 2);
  if (r <= 0) {
    api().cairo_rectangle(cr, x, y, w, h);
    return;
  }
  // Starts without a current point; otherwise cairo would join the previous point to the first arc
  // with a line. The arcs then run top right, bottom right, bottom left, top left, as y grows
  // downwards.
  api().cairo_new_sub_path(cr);
  api().cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
  api().cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
  api().cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
  api().cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
  api().cairo_close_path(cr);
}

// Tries the named family first, with "-Bold" appended for bold text, and falls back to the system
// font when that name gives no font. The size is clamped to 1 to 1000 points.
Ref<UIFont> fontOf(const Json& styles) {
  const double size = std::clamp(pointsField(styles, "size", 16), 1.0, 1000.0);
  const bool bold = stringField(styles, "weight") == "bold";
  const std::string family = stringField(styles, "family");
  if (!family.empty()) {
    if (auto font = UIFont::fontWithName_size(bold ? family + "-Bold" : family, size)) return font;
  }
  return bold ? UIFont::boldSystemFontOfSize(size) : UIFont::systemFontOfSize(size);
}

PangoAlignment alignmentOf(const std::string& align) {
  if (align == "center") return PANGO_ALIGN_CENTER;
  if (align == "right") return PANGO_ALIGN_RIGHT;
  return PANGO_ALIGN_LEFT;
}

// A PangoLayout is a GObject, so it is released by dropping its reference through the loaded
// library, not with delete.
struct LayoutRelease {
  void operator()(PangoLayout* layout) const { api().g_object_unref(layout); }
};

}  // namespace

// The sprite goes into the shared styles field; drawImage reads it there as the part to show, and
// a value that is not an object means the whole image.
Ref<NXNVDrawItem> NXNVDrawItem::image(Ref<UIImage> image, Json sprite, Json position) {
  auto item = objc_new<NXNVDrawItem>();
  item->kind_ = Kind::image;
  item->image_ = std::move(image);
  item->styles_ = std::move(sprite);
  item->position_ = std::move(position);
  return item;
}

Ref<NXNVDrawItem> NXNVDrawItem::rect(Json position, Json fill) {
  auto item = objc_new<NXNVDrawItem>();
  item->kind_ = Kind::rect;
  item->position_ = std::move(position);
  item->styles_ = std::move(fill);
  return item;
}

Ref<NXNVDrawItem> NXNVDrawItem::text(std::string text, bool rich, Json position, Json styles) {
  auto item = objc_new<NXNVDrawItem>();
  item->kind_ = Kind::text;
  item->text_ = std::move(text);
  item->rich_ = rich;
  item->position_ = std::move(position);
  item->styles_ = std::move(styles);
  return item;
}

Ref<NXNVDrawItem> NXNVDrawItem::clear(Json position) {
  auto item = objc_new<NXNVDrawItem>();
  item->kind_ = Kind::clear;
  item->position_ = std::move(position);
  return item;
}

// A position that cannot be read, or an empty box, draws nothing. This also keeps the draw
// methods' box sizes above zero.
void NXNVDrawItem::drawInContext(CGContextRef context, CGSize size) const {
  if (context == nullptr) return;
  std::string error;
  const CGRect box =
      NXNativeView::getValueFromJSRect_withReferenceSize_error(position_, size, &error);
  if (!error.empty() || box.size.width <= 0 || box.size.height <= 0) return;
  switch (kind_) {
    case Kind::image:
      return drawImage(context, box);
    case Kind::rect:
      return drawRect(context, box);
    case Kind::text:
      return drawText(context, box);
    case Kind::clear:
      return drawClear(context, box);
    case Kind::input:
      return;
  }
}

void NXNVDrawItem::drawImage(CGContextRef context, CGRect box) const {
  // The image's own size is the reference for the sprite and the divisor's source, so an image
  // without extent is left out.
  if (image_ == nullptr) return;
  const CGSize whole = image_->size();
  if (whole.width <= 0 || whole.height <= 0) return;
  CGRect part{{0, 0}, whole};
  if (styles_.is_object()) {
    std::string error;
    part = NXNativeView::getValueFromJSRect_withReferenceSize_error(styles_, whole, &error);
    if (!error.empty() || part.size.width <= 0 || part.size.height <= 0) return;
  }
  // The whole image is stretched so that the part fills the box, and cut to the box.
  const double sx = box.size.width / part.size.width;
  const double sy = box.size.height / part.size.height;
  // Example: a part at left 50, 100 wide, of a 200 wide image, in a box at 10 that is 200 wide.
  // The scale is 2, so the whole image is drawn from 10 - 100 = -90 with width 400, and the part
  // lands on 10 to 210. The clip hides the rest.
  const CGRect stretched{{box.origin.x - part.origin.x * sx, box.origin.y - part.origin.y * sy},
                         {whole.width * sx, whole.height * sy}};
  context->withOwnPath([&](cairo_t* cr) {
    api().cairo_save(cr);
    api().cairo_rectangle(cr, box.origin.x, box.origin.y, box.size.width, box.size.height);
    api().cairo_clip(cr);
    image_->drawInContext(context, stretched);
    api().cairo_restore(cr);
  });
}

void NXNVDrawItem::drawRect(CGContextRef context, CGRect box) const {
  const bool styled = styles_.is_object();
  // An object gives its colour by key, a plain string is the colour itself. A null fill skips the
  // filling but still lets a border be drawn.
  const Ref<UIColor> fill =
      styled ? colorField(styles_, "color", nullptr)
             : MVRFrameStyle::colorFromText(styles_.is_string() ? styles_.get<std::string>() : "");
  const double radius = styled ? pointsField(styles_, "radius", 0) : 0;
  const double border = styled ? std::max(0.0, pointsField(styles_, "borderWidth", 0)) : 0;
  context->withOwnPath([&](cairo_t* cr) {
    api().cairo_save(cr);
    if (fill) {
      roundedRect(cr, box, radius);
      setSource(cr, fill);
      api().cairo_fill(cr);
    }
    if (border > 0) {
      // The border lies inside the box, as a CSS border does.
      const CGRect inner{{box.origin.x + border / 2, box.origin.y + border / 2},
                         {box.size.width - border, box.size.height - border}};
      // Cairo strokes half the width to each side of the path. With a 4 point border on a box from
      // 0 to 100 the path runs from 2 to 98, so the ink covers 0 to 4 and 96 to 100. The radius
      // shrinks by the same half to keep the outer corner at the requested radius.
      roundedRect(cr, inner, radius - border / 2);
      setSource(cr, colorField(styles_, "borderColor", UIColor::blackColor()));
      api().cairo_set_line_width(cr, border);
      api().cairo_stroke(cr);
    }
    api().cairo_restore(cr);
  });
}

void NXNVDrawItem::drawText(CGContextRef context, CGRect box) const {
  std::string clean;
  // Pango wants valid UTF-8, so the bytes are repaired before any markup is made from them. NUL is
  // valid UTF-8 and is therefore taken out separately.
  UTF8::appendRepairing(clean, text_);
  std::erase(clean, '\0');
  // Plain text is escaped and takes the same markup route as rich text, so both share the layout
  // code below.
  const std::string markup =
      rich_ ? NXNVRichText::markupFromRichText(clean) : NXNVRichText::escape(clean);
  std::unique_ptr<PangoLayout, LayoutRelease> layout(
      api().pango_layout_new(TextLayout::pangoContext()));
  PangoLayout* l = layout.get();
  api().pango_layout_set_font_description(l, fontOf(styles_)->pangoDescription());
  api().pango_layout_set_markup(l, markup.data(), static_cast<int>(markup.size()));
  api().pango_layout_set_alignment(l, alignmentOf(stringField(styles_, "align")));
  // Pango counts in 1024ths of a point: a width of 200 becomes 204800.
  api().pango_layout_set_width(l, static_cast<int>(box.size.width * PANGO_SCALE));
  api().pango_layout_set_wrap(l, PANGO_WRAP_WORD_CHAR);
  if (stringField(styles_, "overflow") == "ellipsis") {
    api().pango_layout_set_ellipsize(l, PANGO_ELLIPSIZE_END);
    // With no height set, ellipsizing would keep just one line per paragraph. The cap of 1e5 keeps
    // the product, 102400000, within an int.
    api().pango_layout_set_height(l,
                                  static_cast<int>(std::min(box.size.height, 1e5) * PANGO_SCALE));
  }
  int width = 0, height = 0;
  api().pango_layout_get_pixel_size(l, &width, &height);
  // A 40 point text in a 100 point box starts 30 below its top. Text taller than the box starts at
  // the top edge, so its beginning stays visible and the end is cut.
  const double top = box.origin.y + std::max(0.0, (box.size.height - height) / 2);
  context->withOwnPath([&](cairo_t* cr) {
    api().cairo_save(cr);
    api().cairo_rectangle(cr, box.origin.x, box.origin.y, box.size.width, box.size.height);
    api().cairo_clip(cr);
    // This is the default ink; colours set by font spans in the markup override it.
    setSource(cr, colorField(styles_, "color", UIColor::blackColor()));
    // cairo_clip has consumed the path and its current point, so the layout's origin has to be set
    // after it.
    api().cairo_move_to(cr, box.origin.x, top);
    api().pango_cairo_show_layout(cr, l);
    api().cairo_restore(cr);
  });
}

void NXNVDrawItem::drawClear(CGContextRef context, CGRect box) const {
  context->withOwnPath([&](cairo_t* cr) {
    api().cairo_save(cr);
    // This operator makes the covered pixels transparent whatever the source colour is. Without
    // the restore below, later items would erase as well.
    api().cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    api().cairo_rectangle(cr, box.origin.x, box.origin.y, box.size.width, box.size.height);
    api().cairo_fill(cr);
    api().cairo_restore(cr);
  });
}
