/*
 * Turns loosely typed page attributes into plain values, falling back to 0, false, an empty text
 * or null rather than failing. The integer and length converters all go through CGFloat, so they
 * share its parsing and its fallback to 0.
 */
#include "host/WXConvert.h"

#include <cmath>
#include <cstdlib>

#include "host/MVRFrameStyle.h"
#include "host/WXSDKInstance.h"
#include "platform/foundation/NumberCast.h"

bool WXConvert::BOOL(const Json& value) {
  if (value.is_boolean()) return value.get<bool>();
  if (value.is_number()) return value.get<double>() != 0;
  if (value.is_string()) return value == "true" || value == "1";
  return false;
}

double WXConvert::CGFloat(const Json& value) {
  if (value.is_number()) return value.get<double>();
  if (!value.is_string()) return 0;
  const std::string text = value.get<std::string>();
  char* end = nullptr;
  double number = std::strtod(text.c_str(), &end);
  std::string rest(end);
  // strtod also reads "inf", "nan" and numbers too large for a double, hence the finite check.
  // "12px" gives 12, while "12em", "12 px" and "px" give 0.
  if (end == text.c_str() || !(rest.empty() || rest == "px") || !std::isfinite(number)) return 0;
  return number;
}

long WXConvert::NSInteger(const Json& value) {
  return nx_saturate<long>(CGFloat(value));
}

std::string WXConvert::NSString(const Json& value) {
  if (value.is_string()) return value.get<std::string>();
  if (value.is_null()) return "";
  // A number or an object becomes its JSON text, so 12 gives "12".
  return value.dump();
}

double WXConvert::WXPixelType(const Json& value, double scaleFactor) {
  return CGFloat(value) * scaleFactor;
}

double WXConvert::WXPixelType(const Json& value, double scaleFactor, double viewport) {
  const double hostViewport = WXSDKInstance::viewportWidth();
  // If the host's viewport is 750 and the page's is 375, rescale is 2: a length of 10 at a
  // scaleFactor of 0.5 gives 10 points.
  const double rescale = viewport > 0 && std::isfinite(viewport) ? hostViewport / viewport : 1;
  return WXPixelType(value, scaleFactor) * rescale;
}

Ref<UIColor> WXConvert::UIColor(const Json& value) {
  return value.is_string() ? MVRFrameStyle::colorFromText(value.get<std::string>()) : nullptr;
}
