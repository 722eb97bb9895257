#pragma once

#include <string>

// Rich text as pages write it for native views, made into Pango markup. Only a small tag set
// becomes markup: <b>, <i>, <u>, <s>, <br/> and <font color="..." size="..."> (a CSS colour,
// a size in points). Every other character of the page's text, other tags included, is
// escaped, so page text can never inject markup of its own; tags left open are closed and a
// closing tag that does not match the innermost open one is shown as text.
class NXNVRichText {
 public:
  static std::string markupFromRichText(const std::string& text);
  // The text escaped for Pango markup (&, <, >, quotes).
  static std::string escape(const std::string& text);
};
