/*
 * Supplies the picker's icons, localised texts, text measurements and rounded button backgrounds
 * without loading image files. An icon name is looked up in a table of sizes and drawing
 * functions, rendered into a bitmap on first request and then served from a cache. Rounded images
 * are drawn afresh on each call, since their colour, size and radius vary. The two bitmap routines
 * share UIKit's current-context stack, so each begin must be matched by an end.
 */
#include "plugins/photo/picker/ZVTZImagePickerResources.h"

#include <cmath>
#include <functional>
#include <map>

#include "host/ZVLocalizable.h"
#include "platform/graphics/TextLayout.h"
#include "platform/graphics/UIGraphics.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// The drawing function works in points inside a canvas of `size`; anything outside it is cut off.
struct Artwork {
  CGSize size;
  std::function<void(CGContextRef)> draw;
};

// The stroke is centred on the edge of `rect`, so half the width falls outside: a 16-point circle
// at 2 with width 1.5 spans 1.25 to 18.75, which fits a 20-point canvas.
void ring(CGContextRef c, CGRect rect, double width) {
  CGContextSetRGBStrokeColor(c, 1, 1, 1, 1);
  CGContextSetLineWidth(c, width);
  CGContextStrokeEllipseInRect(c, rect);
}

// Starts at the left end of the mark, with y growing downwards. From (6, 12) at scale 1 it runs
// down to (10, 16), then up to (17, 8).
void tick(CGContextRef c, double x, double y, double scale) {
  CGContextSetRGBStrokeColor(c, 1, 1, 1, 1);
  CGContextSetLineWidth(c, 2 * scale);
  CGContextBeginPath(c);
  CGContextMoveToPoint(c, x, y);
  CGContextAddLineToPoint(c, x + 4 * scale, y + 4 * scale);
  CGContextAddLineToPoint(c, x + 11 * scale, y - 4 * scale);
  CGContextStrokePath(c);
}

void greenDisc(CGContextRef c, CGRect rect) {
  // The .0 matters: integer division would turn each of these components into 0.
  CGContextSetRGBFillColor(c, 31 / 255.0, 185 / 255.0, 34 / 255.0, 1);
  CGContextFillEllipseInRect(c, rect);
}

// Fills with the context's current colour, so the caller must set one first.
void triangle(CGContextRef c, CGPoint a, CGPoint b, CGPoint d) {
  CGContextBeginPath(c);
  CGContextMoveToPoint(c, a.x, a.y);
  CGContextAddLineToPoint(c, b.x, b.y);
  CGContextAddLineToPoint(c, d.x, d.y);
  CGContextClosePath(c);
  CGContextFillPath(c);
}

const std::map<std::string, Artwork>& artworks() {
  static const std::map<std::string, Artwork> table = {
      {"photo_sel_photoPickerVc",
       {{24, 24},
        [](CGContextRef c) {
          // The disc goes first because later drawing covers earlier drawing.
          greenDisc(c, {{1, 1}, {22, 22}});
          tick(c, 6, 12, 1);
        }}},
      {"new_origin_unselected",
       {{20, 20},
        [](CGContextRef c) {
          ring(c, {{2, 2}, {16, 16}}, 1.5);
        }}},
      {"preview_original_def",
       {{20, 20},
        [](CGContextRef c) {
          ring(c, {{2, 2}, {16, 16}}, 1.5);
        }}},
      {"new_origin_selected",
       {{20, 20},
        [](CGContextRef c) {
          greenDisc(c, {{1, 1}, {18, 18}});
          tick(c, 5, 10, 0.8);
        }}},
      {"takePicture80",
       {{40, 32},
        [](CGContextRef c) {
          CGContextSetRGBStrokeColor(c, 0.3, 0.3, 0.3, 1);
          CGContextSetLineWidth(c, 2);
          CGContextStrokeRect(c, {{2, 7}, {36, 23}});
          CGContextStrokeEllipseInRect(c, {{13, 11}, {14, 14}});
          CGContextSetRGBFillColor(c, 0.3, 0.3, 0.3, 1);
          CGContextFillRect(c, {{13, 2}, {14, 5}});
        }}},
      {"photo_arrow_down",
       {{24, 24},
        [](CGContextRef c) {
          CGContextSetRGBFillColor(c, 1, 1, 1, 1);
          triangle(c, {6, 9}, {18, 9}, {12, 16});
        }}},
      {"photo_arrow_up",
       {{24, 24},
        [](CGContextRef c) {
          CGContextSetRGBFillColor(c, 1, 1, 1, 1);
          triangle(c, {6, 15}, {18, 15}, {12, 8});
        }}},
      {"VideoSendIcon",
       {{17, 17},
        [](CGContextRef c) {
          CGContextSetRGBFillColor(c, 1, 1, 1, 1);
          CGContextFillRect(c, {{1, 5}, {10, 8}});
          // The left tip touches the body's right edge at x = 1 + 10 = 11, halfway down its side
          // (y 5 to 13).
          triangle(c, {11, 9}, {16, 5}, {16, 13});
        }}},
      {"limit_add_icon",
       {{24, 24},
        [](CGContextRef c) {
          CGContextSetRGBFillColor(c, 1, 1, 1, 1);
          CGContextFillRect(c, {{11, 2}, {2, 20}});
          CGContextFillRect(c, {{2, 11}, {20, 2}});
        }}},
      {"navi_back",
       {{13, 21},
        [](CGContextRef c) {
          CGContextSetRGBStrokeColor(c, 1, 1, 1, 1);
          CGContextSetLineWidth(c, 2.5);
          CGContextBeginPath(c);
          CGContextMoveToPoint(c, 11, 2);
          CGContextAddLineToPoint(c, 2, 10.5);
          // The path stays open, so stroking it leaves a chevron rather than a triangle.
          CGContextAddLineToPoint(c, 11, 19);
          CGContextStrokePath(c);
        }}},
      {"MMVideoPreviewPlay",
       {{72, 72},
        [](CGContextRef c) {
          ring(c, {{2, 2}, {68, 68}}, 3);
          CGContextSetRGBFillColor(c, 1, 1, 1, 1);
          triangle(c, {28, 20}, {28, 52}, {54, 36});
        }}},
      {"MMVideoPreviewPlayHL",
       {{72, 72},
        [](CGContextRef c) {
          ring(c, {{2, 2}, {68, 68}}, 3);
          // Only this grey fill differs from the normal play icon, so the picture does not shift
          // when the two are swapped.
          CGContextSetRGBFillColor(c, 0.8, 0.8, 0.8, 1);
          triangle(c, {28, 20}, {28, 52}, {54, 36});
        }}},
  };
  return table;
}

Ref<UIImage> draw(const Artwork& artwork) {
  // Not opaque, so undrawn areas stay transparent. The scale is fixed at 2: a 24 by 24 point icon
  // becomes 48 by 48 pixels on any screen.
  UIGraphicsBeginImageContextWithOptions(artwork.size, false, 2);
  if (CGContextRef context = UIGraphicsGetCurrentContext()) artwork.draw(context);
  Ref<UIImage> image = UIGraphicsGetImageFromCurrentImageContext();
  UIGraphicsEndImageContext();
  return image;
}

}  // namespace

Ref<UIImage> ZVTZImagePickerResources::imageNamedFromMyBundle(const std::string& name) {
  // Lives for the whole run, and callers asking for the same name share one image. There is no
  // lock, so calls must not overlap between threads.
  static std::map<std::string, Ref<UIImage>> drawn;
  if (auto found = drawn.find(name); found != drawn.end()) return found->second;
  auto artwork = artworks().find(name);
  // An unknown name gives null and is not cached.
  if (artwork == artworks().end()) return nullptr;
  return drawn[name] = draw(artwork->second);
}

std::string ZVTZImagePickerResources::zvtz_localizedStringForKey(const std::string& key) {
  return ZVLocalizable::userLocalizedStringForKey(key);
}

CGSize ZVTZImagePickerResources::tz_calculateSizeWithAttributes_maxSize(const std::string& text,
                                                                        const Ref<UIFont>& font,
                                                                        CGSize maxSize) {
  TextStyle style;
  style.font = font;
  // Zero means no line limit, as with UILabel, so `maxSize` is what bounds the text.
  style.numberOfLines = 0;
  style.lineBreakMode = NSLineBreakByWordWrapping;
  return TextLayout::sizeThatFits(text, style, maxSize);
}

Ref<UIImage> ZVTZImagePickerResources::roundedImage(const Ref<UIColor>& color, CGSize size,
                                                    double radius) {
  // Scale 0 means the screen's own scale, unlike the fixed scale of the icons.
  UIGraphicsBeginImageContextWithOptions(size, false, 0);
  if (CGContextRef c = UIGraphicsGetCurrentContext()) {
    CGContextSetFillColorWithColor(c, color);
    // Capping the radius at half the shorter side keeps the corner arcs from overlapping: 100 by
    // 40 with radius 30 uses 20, giving a pill shape.
    const double r = std::min({radius, size.width / 2, size.height / 2});
    CGContextBeginPath(c);
    // With y pointing down, this arc runs from (0, r) to (r, 0), the top left corner. The others
    // follow in order round the shape, and Core Graphics joins each arc to the previous one with a
    // straight line, which forms the sides.
    CGContextAddArc(c, r, r, r, kPi, 1.5 * kPi, 0);
    CGContextAddArc(c, size.width - r, r, r, 1.5 * kPi, 2 * kPi, 0);
    CGContextAddArc(c, size.width - r, size.height - r, r, 0, 0.5 * kPi, 0);
    CGContextAddArc(c, r, size.height - r, r, 0.5 * kPi, kPi, 0);
    // Adds the left side, from the last arc's end back up to (0, r).
    CGContextClosePath(c);
    CGContextFillPath(c);
  }
  // The image must be taken before the context ends, as afterwards this bitmap is no longer
  // current.
  Ref<UIImage> image = UIGraphicsGetImageFromCurrentImageContext();
  UIGraphicsEndImageContext();
  return image;
}
