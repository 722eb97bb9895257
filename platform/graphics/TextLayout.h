// Text measured and drawn the way labels and text views lay it out: a font, a colour, an
// alignment, a line break mode and a number of lines, in a rectangle. Backed by Pango; any
// thread (each has its own Pango context).
#pragma once

#include <string>

#include "platform/graphics/CGContext.h"
#include "platform/graphics/UIColor.h"
#include "platform/graphics/UIFont.h"

typedef struct _PangoContext PangoContext;

// The device's values.
using NSTextAlignment = long;
inline constexpr NSTextAlignment NSTextAlignmentLeft = 0;
inline constexpr NSTextAlignment NSTextAlignmentCenter = 1;
inline constexpr NSTextAlignment NSTextAlignmentRight = 2;
inline constexpr NSTextAlignment NSTextAlignmentJustified = 3;
inline constexpr NSTextAlignment NSTextAlignmentNatural = 4;

using NSLineBreakMode = long;
inline constexpr NSLineBreakMode NSLineBreakByWordWrapping = 0;
inline constexpr NSLineBreakMode NSLineBreakByCharWrapping = 1;
inline constexpr NSLineBreakMode NSLineBreakByClipping = 2;
inline constexpr NSLineBreakMode NSLineBreakByTruncatingHead = 3;
inline constexpr NSLineBreakMode NSLineBreakByTruncatingTail = 4;
inline constexpr NSLineBreakMode NSLineBreakByTruncatingMiddle = 5;

struct TextStyle {
  Ref<UIFont> font;    // null: the system font at the label size
  Ref<UIColor> color;  // null: black
  NSTextAlignment alignment = NSTextAlignmentNatural;
  NSLineBreakMode lineBreakMode = NSLineBreakByTruncatingTail;
  // 0: as many lines as the height allows. Lines wrap within the width unless this is 1.
  long numberOfLines = 1;
  // Centred in the rectangle's height (as a label draws) instead of from its top.
  bool centeredVertically = false;
};

class TextLayout {
 public:
  struct Measure {
    CGSize size;             // whole points, the shown lines only
    long lines = 0;          // lines shown
    bool truncated = false;  // an ellipsis was put in, or lines were left out
  };

  // Within `limit`: a width or height that is not positive and finite is unbounded. At most
  // `numberOfLines` lines, and as many lines as the height holds (at least one).
  static Measure measure(const std::string& text, const TextStyle& style, CGSize limit);
  static CGSize sizeThatFits(const std::string& text, const TextStyle& style, CGSize limit) {
    return measure(text, style, limit).size;
  }
  // Lays the text out in the rectangle's width and draws the lines that fit, clipped to it.
  static void drawInRect(CGContextRef context, const std::string& text, const TextStyle& style,
                         CGRect rect);

  // The calling thread's context for measuring.
  static PangoContext* pangoContext();
};
