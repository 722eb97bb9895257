/*
 * Turns CSS colour texts into fixed colours and colours back into text. Parsing first strips
 * blanks and case, then goes by the first character to the hex or the function parser; each
 * answers null for text it cannot read in full. Writing reads the colour's components, so a
 * dynamic colour is written as it looks in the current appearance.
 */
#include "platform/graphics/UIColorCSS.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <vector>

#include "platform/foundation/ASCIIText.h"
#include "platform/foundation/NumberCast.h"

namespace {
// The lambda takes unsigned char because std::isspace is undefined for negative values, which
// bytes above 127 can be.
std::string compact(const std::string& text) {
  std::string out = ASCIIText::lowercased(text);
  std::erase_if(out, [](unsigned char c) { return std::isspace(c) != 0; });
  return out;
}

std::optional<double> number(const std::string& text) {
  if (text.empty()) return std::nullopt;
  char* end = nullptr;
  const double value = std::strtod(text.c_str(), &end);
  // The whole text must be used up, so "12px" is refused, and so are "inf" and "nan", which strtod
  // accepts.
  if (end != text.c_str() + text.size() || !std::isfinite(value)) return std::nullopt;
  return value;
}

// "f80" doubles to "ff8800", gains "ff" for alpha and gives 1, 0.533, 0 and 1. Digits are checked
// first because strtol would stop quietly at a bad one.
Ref<UIColor> fromHex(const std::string& digits) {
  for (char c : digits) {
    if (!std::isxdigit(static_cast<unsigned char>(c))) return nullptr;
  }
  std::string full;
  if (digits.size() == 3) {
    for (char c : digits) full += std::string(2, c);
  } else if (digits.size() == 6 || digits.size() == 8) {
    full = digits;
  } else {
    return nullptr;
  }
  if (full.size() == 6) full += "ff";
  auto byte = [&](int i) {
    return std::strtol(full.substr(i * 2, 2).c_str(), nullptr, 16) / 255.0;
  };
  return UIColor::colorWithRed_green_blue_alpha(byte(0), byte(1), byte(2), byte(3));
}

Ref<UIColor> fromFunction(const std::string& text) {
  const bool withAlpha = text.starts_with("rgba(");
  // The index just past the opening bracket. Requiring a closing one as well keeps the length
  // taken below from going under zero.
  const std::size_t open = withAlpha ? 5 : text.starts_with("rgb(") ? 4 : std::string::npos;
  if (open == std::string::npos || text.back() != ')') return nullptr;
  std::vector<double> parts;
  // The added comma ends the last component like the others. An empty component, as in "rgb()", is
  // refused by number().
  std::string body = text.substr(open, text.size() - open - 1) + ",";
  for (std::size_t start = 0, comma; (comma = body.find(',', start)) != std::string::npos;
       start = comma + 1) {
    auto value = number(body.substr(start, comma - start));
    if (!value) return nullptr;
    parts.push_back(*value);
  }
  if (parts.size() != (withAlpha ? 4u : 3u)) return nullptr;
  return UIColor::colorWithRed_green_blue_alpha(parts[0] / 255, parts[1] / 255, parts[2] / 255,
                                                withAlpha ? parts[3] : 1);
}

// Rounds to the nearest step: 0.5 is 127.5 and becomes 128.
int channel(double component) {
  return nx_saturate<int>(std::round(component * 255));
}
}  // namespace

Ref<UIColor> UIColorCSS::colorWithCSS(const std::string& text) {
  const std::string css = compact(text);
  if (css.empty()) return nullptr;
  if (css[0] == '#') return fromHex(css.substr(1));
  return fromFunction(css);
}

std::string UIColorCSS::CSSColor(const Ref<UIColor>& color) {
  if (color == nullptr) return "";
  char text[64];
  if (color->alpha() >= 1) {
    std::snprintf(text, sizeof text, "#%02X%02X%02X", channel(color->red()),
                  channel(color->green()), channel(color->blue()));
  } else {
    std::snprintf(text, sizeof text, "rgba(%d,%d,%d,%g)", channel(color->red()),
                  channel(color->green()), channel(color->blue()), color->alpha());
  }
  return text;
}
