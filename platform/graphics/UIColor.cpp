/*
 * Makes colours in two forms: fixed components kept in rgba_, or a provider asked for a colour
 * each time one is needed. The component getters and description read through current(), which
 * answers the stored components or asks the provider with the style in g_style. The system colours
 * that differ by appearance are providers built by lightDark, so a change of style shows at the
 * next read without touching the colour objects. An empty provider_ is what marks a colour as
 * fixed.
 */
#include "platform/graphics/UIColor.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>

namespace {
// NaN is tested first because its comparisons are all false and std::clamp would hand it back
// unchanged. Infinities need no test: they clamp to 0 or 1.
double component(double value) {
  return std::isnan(value) ? 0 : std::clamp(value, 0.0, 1.0);
}

// Shared by all threads, and holds light or dark but not unspecified, because the setter maps
// every other value to light.
std::atomic<UIUserInterfaceStyle> g_style{UIUserInterfaceStyleLight};

Ref<UIColor> rgb(int red, int green, int blue, double alpha = 1) {
  return UIColor::colorWithRed_green_blue_alpha(red / 255.0, green / 255.0, blue / 255.0, alpha);
}

// Both variants are built once and held by the lambda, so resolving just picks one. Unspecified
// takes the light one. Both must be fixed colours, since a dynamic answer reads as clear.
Ref<UIColor> lightDark(Ref<UIColor> light, Ref<UIColor> dark) {
  return UIColor::colorWithDynamicProvider([light, dark](UIUserInterfaceStyle style) {
    return style == UIUserInterfaceStyleDark ? dark : light;
  });
}
}  // namespace

OBJC_IMPLEMENT(UIColor) {
  builder.scriptVisible()
      .scriptClassMethod<&UIColor::colorWithRed_green_blue_alpha>("colorWithRed:green:blue:alpha:")
      .scriptClassMethod<&UIColor::colorWithWhite_alpha>("colorWithWhite:alpha:")
      .scriptClassMethod<&UIColor::whiteColor>("whiteColor")
      .scriptClassMethod<&UIColor::blackColor>("blackColor")
      .scriptClassMethod<&UIColor::clearColor>("clearColor")
      .scriptClassMethod<&UIColor::grayColor>("grayColor")
      .scriptClassMethod<&UIColor::redColor>("redColor")
      .scriptClassMethod<&UIColor::greenColor>("greenColor")
      .scriptClassMethod<&UIColor::blueColor>("blueColor")
      .scriptClassMethod<&UIColor::systemBlueColor>("systemBlueColor")
      .scriptClassMethod<&UIColor::labelColor>("labelColor")
      .scriptClassMethod<&UIColor::systemBackgroundColor>("systemBackgroundColor")
      .scriptMethod<&UIColor::colorWithAlphaComponent>("colorWithAlphaComponent:")
      .scriptMethod<&UIColor::isEqual>("isEqual:");
}

Ref<UIColor> UIColor::colorWithRed_green_blue_alpha(double red, double green, double blue,
                                                    double alpha) {
  auto color = objc_new<UIColor>();
  color->rgba_ = {component(red), component(green), component(blue), component(alpha)};
  return color;
}

Ref<UIColor> UIColor::colorWithWhite_alpha(double white, double alpha) {
  return colorWithRed_green_blue_alpha(white, white, white, alpha);
}

Ref<UIColor> UIColor::colorWithDynamicProvider(Provider provider) {
  // Returning a fixed colour here means that a colour made below always has a callable provider.
  if (!provider) return clearColor();
  auto color = objc_new<UIColor>();
  color->provider_ = std::move(provider);
  return color;
}

// clang-format off
Ref<UIColor> UIColor::whiteColor() { return colorWithWhite_alpha(1, 1); }
Ref<UIColor> UIColor::blackColor() { return colorWithWhite_alpha(0, 1); }
Ref<UIColor> UIColor::clearColor() { return colorWithWhite_alpha(0, 0); }
Ref<UIColor> UIColor::grayColor() { return colorWithWhite_alpha(0.5, 1); }
Ref<UIColor> UIColor::lightGrayColor() { return colorWithWhite_alpha(2.0 / 3, 1); }
Ref<UIColor> UIColor::darkGrayColor() { return colorWithWhite_alpha(1.0 / 3, 1); }
Ref<UIColor> UIColor::redColor() { return colorWithRed_green_blue_alpha(1, 0, 0, 1); }
Ref<UIColor> UIColor::greenColor() { return colorWithRed_green_blue_alpha(0, 1, 0, 1); }
Ref<UIColor> UIColor::blueColor() { return colorWithRed_green_blue_alpha(0, 0, 1, 1); }
Ref<UIColor> UIColor::yellowColor() { return colorWithRed_green_blue_alpha(1, 1, 0, 1); }
Ref<UIColor> UIColor::orangeColor() { return colorWithRed_green_blue_alpha(1, 0.5, 0, 1); }
Ref<UIColor> UIColor::systemRedColor() { return lightDark(rgb(255, 59, 48), rgb(255, 69, 58)); }
Ref<UIColor> UIColor::systemGreenColor() { return lightDark(rgb(52, 199, 89), rgb(48, 209, 88)); }
Ref<UIColor> UIColor::systemBlueColor() { return lightDark(rgb(0, 122, 255), rgb(10, 132, 255)); }
Ref<UIColor> UIColor::systemOrangeColor() { return lightDark(rgb(255, 149, 0), rgb(255, 159, 10)); }
Ref<UIColor> UIColor::systemYellowColor() { return lightDark(rgb(255, 204, 0), rgb(255, 214, 10)); }
// The same in both appearances, so it is a fixed colour and isEqual compares it by components.
Ref<UIColor> UIColor::systemGrayColor() { return rgb(142, 142, 147); }
Ref<UIColor> UIColor::labelColor() { return lightDark(blackColor(), whiteColor()); }
Ref<UIColor> UIColor::secondaryLabelColor() { return lightDark(rgb(60, 60, 67, 0.6), rgb(235, 235, 245, 0.6)); }
Ref<UIColor> UIColor::placeholderTextColor() { return lightDark(rgb(60, 60, 67, 0.3), rgb(235, 235, 245, 0.3)); }
Ref<UIColor> UIColor::systemBackgroundColor() { return lightDark(whiteColor(), blackColor()); }
Ref<UIColor> UIColor::secondarySystemBackgroundColor() { return lightDark(rgb(242, 242, 247), rgb(28, 28, 30)); }
// The two appearances differ in alpha as well as in channels: 0.29 in light, 0.6 in dark.
Ref<UIColor> UIColor::separatorColor() { return lightDark(rgb(60, 60, 67, 0.29), rgb(84, 84, 88, 0.6)); }
// clang-format on

UIUserInterfaceStyle UIColor::currentUserInterfaceStyle() {
  return g_style.load();
}

void UIColor::setCurrentUserInterfaceStyle(UIUserInterfaceStyle style) {
  g_style =
      style == UIUserInterfaceStyleDark ? UIUserInterfaceStyleDark : UIUserInterfaceStyleLight;
}

Ref<UIColor> UIColor::resolvedColorWithUserInterfaceStyle(UIUserInterfaceStyle style) {
  // A fixed colour answers itself, not a copy, which is sound because colours do not change once
  // made.
  if (!provider_) return std::static_pointer_cast<UIColor>(self());
  Ref<UIColor> resolved = provider_(style);
  // A provider that answers another dynamic colour would loop: it reads as clear.
  if (!resolved || resolved->provider_) return clearColor();
  return resolved;
}

// Follows the same rule as resolvedColorWithUserInterfaceStyle, with zero components for a null or
// dynamic answer, but makes no clear colour for it. Each getter calls this anew, so reading four
// components of a dynamic colour runs its provider four times.
UIColor::RGBA UIColor::current() const {
  if (!provider_) return rgba_;
  Ref<UIColor> resolved = provider_(currentUserInterfaceStyle());
  return resolved && !resolved->provider_ ? resolved->rgba_ : RGBA{};
}

double UIColor::red() const {
  return current().red;
}
double UIColor::green() const {
  return current().green;
}
double UIColor::blue() const {
  return current().blue;
}
double UIColor::alpha() const {
  return current().alpha;
}

// The alpha replaces the old one and does not multiply it: 0.5 on a colour with alpha 0.6 gives
// 0.5. A dynamic colour stays dynamic: the new provider holds the base and applies the alpha after
// resolving it. The resolved colour is fixed, so the inner call takes the first branch and goes no
// deeper.
Ref<UIColor> UIColor::colorWithAlphaComponent(double alpha) {
  if (!provider_) return colorWithRed_green_blue_alpha(rgba_.red, rgba_.green, rgba_.blue, alpha);
  auto base = std::static_pointer_cast<UIColor>(self());
  return colorWithDynamicProvider([base, alpha](UIUserInterfaceStyle style) {
    return base->resolvedColorWithUserInterfaceStyle(style)->colorWithAlphaComponent(alpha);
  });
}

bool UIColor::isEqual(const Ref<NSObject>& other) const {
  auto color = std::dynamic_pointer_cast<UIColor>(other);
  if (color == nullptr) return false;
  // Providers cannot be compared, so a dynamic colour equals only itself. Two calls to
  // labelColor() give unequal colours even though they look the same.
  if (provider_ || color->provider_) return color.get() == this;
  return color->rgba_ == rgba_;
}

std::string UIColor::description() const {
  // Read once, so the four numbers come from one answer of the provider even if the style changes
  // meanwhile.
  const RGBA rgba = current();
  char text[96];
  std::snprintf(text, sizeof text, "UIColor(%g, %g, %g, %g)", rgba.red, rgba.green, rgba.blue,
                rgba.alpha);
  return text;
}
