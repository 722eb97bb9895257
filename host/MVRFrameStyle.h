#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "platform/graphics/UIColor.h"
#include "platform/uikit/UIKitTypes.h"

// A window's layout styles as pages write them: "left", "top", "right", "bottom", "width" and
// "height" in points (a number, "12" or "12px") or in percent of the container ("20%");
// "background" and "mask" colours ("#RGB", "#RRGGBB", "rgb(r,g,b)", "rgba(r,g,b,a)" or
// "transparent"); "opacity" (0...1); "popGesture" ("close", "hide" or "none"). Values of
// another type count as absent.
class MVRFrameStyle {
 public:
  using Json = nlohmann::ordered_json;

  explicit MVRFrameStyle(const Json& styles);

  // The window's place in a container of `size`: a missing origin follows from the opposite
  // side and the size, a missing size fills the room the sides leave.
  CGRect frameInContainer(CGSize size) const;
  const Ref<UIColor>& background() const { return background_; }
  const Ref<UIColor>& mask() const { return mask_; }
  std::optional<double> opacity() const { return opacity_; }
  const std::string& popGesture() const { return popGesture_; }

  // Null for a text that names no colour.
  static Ref<UIColor> colorFromText(const std::string& text);

 private:
  struct Length {
    double value = 0;
    bool percent = false;
    double in(double whole) const { return percent ? whole * value / 100 : value; }
  };
  static std::optional<Length> length(const Json& styles, const char* key);
  static void place(std::optional<Length> start, std::optional<Length> end,
                    std::optional<Length> extent, double whole, double& origin, double& size);

  std::optional<Length> left_, top_, right_, bottom_, width_, height_;
  Ref<UIColor> background_;
  Ref<UIColor> mask_;
  std::optional<double> opacity_;
  std::string popGesture_ = "none";
};
