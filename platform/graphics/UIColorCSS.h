#pragma once

#include <string>

#include "platform/graphics/UIColor.h"

// CSS colour texts as pages send them (shared by the host and the modules): "#rgb", "#rrggbb",
// "#rrggbbaa", "rgb(r, g, b)" and "rgba(r, g, b, a)" (components 0-255, alpha 0-1), blanks and case
// ignored.
class UIColorCSS {
 public:
  // Null for text that is none of the forms above.
  static Ref<UIColor> colorWithCSS(const std::string& text);
  // "#RRGGBB" for an opaque colour, "rgba(r,g,b,a)" otherwise; the empty text for none.
  static std::string CSSColor(const Ref<UIColor>& color);
};
