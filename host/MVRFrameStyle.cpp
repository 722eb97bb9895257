/*
 * Turns a page's style object into typed values once, in the constructor, and works out a window's
 * rectangle from them on request. Lengths keep their percent mark until frameInContainer()
 * supplies the container's size, so one style can be placed again after the container changes.
 * Horizontal and vertical placement share place(), and the colours go through colorFromText().
 * What cannot be read leaves its member empty or at its default instead of failing.
 */
#include "host/MVRFrameStyle.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "host/NXPluginParamHelper.h"

namespace {
const nlohmann::ordered_json& field(const nlohmann::ordered_json& dict, const char* key) {
  // Static because a reference to it is returned; callers need only test the type, as null is
  // neither number nor string.
  static const nlohmann::ordered_json none;
  if (!dict.is_object()) return none;
  auto found = dict.find(key);
  return found == dict.end() ? none : *found;
}

// A whole text as a finite number, else none.
std::optional<double> numberFromText(const std::string& text) {
  if (text.empty()) return std::nullopt;
  char* end = nullptr;
  const double value = std::strtod(text.c_str(), &end);
  // strtod stops at the first character it cannot use, so "12abc" is refused by the end test.
  // "inf", "nan" and overflowing numbers such as "1e999" parse whole and are refused as not
  // finite.
  if (end != text.c_str() + text.size() || !std::isfinite(value)) return std::nullopt;
  return value;
}

// The digit is a double so that the division by 255 in colorFromHex() keeps its fraction.
std::optional<double> hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return std::nullopt;
}

Ref<UIColor> colorFromHex(const std::string& digits) {
  if (digits.size() != 3 && digits.size() != 6) return nullptr;
  std::vector<double> values;
  for (char c : digits) {
    auto digit = hexDigit(c);
    if (!digit) return nullptr;
    values.push_back(*digit);
  }
  const auto channel = [&values](std::size_t i) {
    // A short digit stands for itself twice: "8" gives 8 * 17 = 136, the same as "88". In the long
    // form "80" gives 8 * 16 + 0 = 128, about 0.5 of full strength.
    return values.size() == 3 ? values[i] * 17 / 255
                              : (values[2 * i] * 16 + values[2 * i + 1]) / 255;
  };
  return UIColor::colorWithRed_green_blue_alpha(channel(0), channel(1), channel(2), 1);
}

// "rgb(r, g, b)" or "rgba(r, g, b, a)": channels 0...255, alpha 0...1.
Ref<UIColor> colorFromFunction(const std::string& text) {
  const bool alpha = text.starts_with("rgba(");
  const std::size_t open = alpha ? 5 : 4;
  if (!(alpha || text.starts_with("rgb(")) || !text.ends_with(")")) return nullptr;
  std::vector<double> parts;
  std::string inner = text.substr(open, text.size() - open - 1);
  std::size_t start = 0;
  // The test includes the end so that an empty last part is still read: "rgb(1,2,)" fails on it
  // instead of passing over it. After the last part, start lies one past the end and the loop
  // stops.
  while (start <= inner.size()) {
    std::size_t comma = inner.find(',', start);
    if (comma == std::string::npos) comma = inner.size();
    std::string part = inner.substr(start, comma - start);
    std::erase(part, ' ');
    auto value = numberFromText(part);
    if (!value) return nullptr;
    parts.push_back(*value);
    start = comma + 1;
  }
  if (parts.size() != (alpha ? 4u : 3u)) return nullptr;
  // Channels out of range are clamped, not refused: 300 becomes 1 and -5 becomes 0.
  const auto unit = [](double v) { return std::clamp(v / 255, 0.0, 1.0); };
  return UIColor::colorWithRed_green_blue_alpha(unit(parts[0]), unit(parts[1]), unit(parts[2]),
                                                alpha ? std::clamp(parts[3], 0.0, 1.0) : 1.0);
}
}  // namespace

MVRFrameStyle::MVRFrameStyle(const Json& styles) {
  left_ = length(styles, "left");
  top_ = length(styles, "top");
  right_ = length(styles, "right");
  bottom_ = length(styles, "bottom");
  width_ = length(styles, "width");
  height_ = length(styles, "height");
  background_ =
      colorFromText(NXPluginParamHelper::getStringValueInDict_forKey(styles, "background"));
  mask_ = colorFromText(NXPluginParamHelper::getStringValueInDict_forKey(styles, "mask"));
  const Json& opacity = field(styles, "opacity");
  if (opacity.is_number()) opacity_ = std::clamp(opacity.get<double>(), 0.0, 1.0);
  const std::string gesture =
      NXPluginParamHelper::getStringValueInDict_forKey(styles, "popGesture");
  // Any other text leaves the default "none", so popGesture() has just three possible answers.
  if (gesture == "close" || gesture == "hide") popGesture_ = gesture;
}

std::optional<MVRFrameStyle::Length> MVRFrameStyle::length(const Json& styles, const char* key) {
  const Json& value = field(styles, key);
  if (value.is_number()) {
    const double number = value.get<double>();
    return std::isfinite(number) ? std::optional<Length>(Length{number, false}) : std::nullopt;
  }
  if (!value.is_string()) return std::nullopt;
  std::string text = value.get<std::string>();
  Length result;
  // One suffix at most is removed: "20%" becomes 20 percent and "12px" 12 points, while "auto" is
  // left whole, is no number and counts as absent.
  if (text.ends_with("%")) {
    result.percent = true;
    text.pop_back();
  } else if (text.ends_with("px")) {
    text.resize(text.size() - 2);
  }
  auto number = numberFromText(text);
  if (!number) return std::nullopt;
  result.value = *number;
  return result;
}

void MVRFrameStyle::place(std::optional<Length> start, std::optional<Length> end,
                          std::optional<Length> extent, double whole, double& origin,
                          double& size) {
  const double startPoints = start ? start->in(whole) : 0;
  const double endPoints = end ? end->in(whole) : 0;
  // An explicit extent wins over the room between the sides. In 400 points, a start of 10 and an
  // end of 20 give a size of 370.
  size = extent ? extent->in(whole) : whole - startPoints - endPoints;
  // Sides that overlap, such as 300 and 200 in 400 points, would give -100; the size becomes 0
  // before the origin is derived from it.
  size = std::max(size, 0.0);
  // The end side sets the origin only when there is an extent and no start: an end of 20 and an
  // extent of 100 in 400 points give 280. With all three given, the end is ignored.
  origin = !start && end && extent ? whole - endPoints - size : startPoints;
}

CGRect MVRFrameStyle::frameInContainer(CGSize size) const {
  CGRect frame{};
  // Percentages refer to their own axis: left, right and width to the container's width, the
  // others to its height.
  place(left_, right_, width_, size.width, frame.origin.x, frame.size.width);
  place(top_, bottom_, height_, size.height, frame.origin.y, frame.size.height);
  return frame;
}

Ref<UIColor> MVRFrameStyle::colorFromText(const std::string& text) {
  if (text == "transparent") return UIColor::clearColor();
  if (text.starts_with("#")) return colorFromHex(text.substr(1));
  return colorFromFunction(text);
}
