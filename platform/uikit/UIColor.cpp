/*
 * Builds colours, compares them and prints them. Each factory ends in
 * colorWithRed_green_blue_alpha, which passes every component through one clamp, so equality and
 * description work on values already in range.
 */
#include "platform/uikit/UIColor.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

OBJC_IMPLEMENT(UIColor) {
  builder.scriptVisible()
      .scriptClassMethod<&UIColor::colorWithRed_green_blue_alpha>("colorWithRed:green:blue:alpha:")
      .scriptClassMethod<&UIColor::colorWithWhite_alpha>("colorWithWhite:alpha:")
      .scriptClassMethod<&UIColor::whiteColor>("whiteColor")
      .scriptClassMethod<&UIColor::blackColor>("blackColor")
      .scriptClassMethod<&UIColor::clearColor>("clearColor")
      .scriptMethod<&UIColor::isEqual>("isEqual:");
}

namespace {
// NaN is tested first because std::clamp would hand it back unchanged, and a colour holding NaN
// would not even equal itself. 1.5 becomes 1, -0.2 becomes 0.
double component(double value) {
  return std::isnan(value) ? 0 : std::clamp(value, 0.0, 1.0);
}
}  // namespace

Ref<UIColor> UIColor::colorWithRed_green_blue_alpha(double red, double green, double blue,
                                                    double alpha) {
  auto color = objc_new<UIColor>();
  color->red_ = component(red);
  color->green_ = component(green);
  color->blue_ = component(blue);
  color->alpha_ = component(alpha);
  return color;
}

Ref<UIColor> UIColor::colorWithWhite_alpha(double white, double alpha) {
  return colorWithRed_green_blue_alpha(white, white, white, alpha);
}

Ref<UIColor> UIColor::whiteColor() {
  return colorWithWhite_alpha(1, 1);
}

Ref<UIColor> UIColor::blackColor() {
  return colorWithWhite_alpha(0, 1);
}

Ref<UIColor> UIColor::clearColor() {
  // Black with zero alpha, so it differs under isEqual from a transparent white.
  return colorWithWhite_alpha(0, 0);
}

bool UIColor::isEqual(const Ref<NSObject>& other) const {
  // The cast gives null both for a null argument and for an object of another class, and either
  // compares unequal.
  auto color = std::dynamic_pointer_cast<UIColor>(other);
  return color != nullptr && color->red_ == red_ && color->green_ == green_ &&
         color->blue_ == blue_ && color->alpha_ == alpha_;
}

std::string UIColor::description() const {
  char text[96];
  std::snprintf(text, sizeof text, "UIColor(%g, %g, %g, %g)", red_, green_, blue_, alpha_);
  return text;
}
