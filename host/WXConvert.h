#pragma once

#include <nlohmann/json.hpp>
#include <string>

#include "platform/graphics/UIColor.h"

// Attribute converters of native pages: attributes arrive as texts or numbers.
class WXConvert {
 public:
  using Json = nlohmann::ordered_json;
  // true, a non-zero number, or the texts "true" / "1".
  static bool BOOL(const Json& value);
  // A number, or a text holding one (a trailing "px" allowed); 0 otherwise.
  static double CGFloat(const Json& value);
  static long NSInteger(const Json& value);
  static std::string NSString(const Json& value);
  // A length in page pixels (a number, or a text with "px") as points: times `scaleFactor`,
  // the page instance's points per page pixel (its screen width / its viewport width).
  static double WXPixelType(const Json& value, double scaleFactor);
  // The same for a page laid out `viewport` page pixels wide, where `scaleFactor` is the points
  // per page pixel of the host's own viewport (WXSDKInstance::viewportWidth()); a viewport that
  // is not a positive number counts as the host's.
  static double WXPixelType(const Json& value, double scaleFactor, double viewport);
  // "#RGB", "#RRGGBB", "rgb()", "rgba()" or "transparent", as window styles take them; null
  // for anything else.
  static Ref<::UIColor> UIColor(const Json& value);
};
