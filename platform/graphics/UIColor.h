// Colours as the device's UIKit has them: fixed RGBA values, the named system colours, and
// dynamic colours that answer differently in the light and the dark appearance.
#pragma once

#include <functional>

#include "platform/objc/ClassBuilder.h"

// The device's values.
enum UIUserInterfaceStyle : long {
  UIUserInterfaceStyleUnspecified,
  UIUserInterfaceStyleLight,
  UIUserInterfaceStyleDark,
};
OBJC_PLAIN_TYPE(UIUserInterfaceStyle, "q");

// A colour as four components from 0 to 1 (out-of-range components are clamped, NaN is 0).
// Main thread only for the current appearance; colours themselves are immutable.
class UIColor : public NSObject {
  OBJC_CLASS(UIColor, NSObject);

  using Provider = std::function<Ref<UIColor>(UIUserInterfaceStyle)>;

  static Ref<UIColor> colorWithRed_green_blue_alpha(double red, double green, double blue,
                                                    double alpha);
  static Ref<UIColor> colorWithWhite_alpha(double white, double alpha);
  // Asked each time the colour is resolved; a null answer reads as clear.
  static Ref<UIColor> colorWithDynamicProvider(Provider provider);

  static Ref<UIColor> whiteColor();
  static Ref<UIColor> blackColor();
  static Ref<UIColor> clearColor();
  static Ref<UIColor> grayColor();
  static Ref<UIColor> lightGrayColor();
  static Ref<UIColor> darkGrayColor();
  static Ref<UIColor> redColor();
  static Ref<UIColor> greenColor();
  static Ref<UIColor> blueColor();
  static Ref<UIColor> yellowColor();
  static Ref<UIColor> orangeColor();
  static Ref<UIColor> systemRedColor();
  static Ref<UIColor> systemGreenColor();
  static Ref<UIColor> systemBlueColor();
  static Ref<UIColor> systemOrangeColor();
  static Ref<UIColor> systemYellowColor();
  static Ref<UIColor> systemGrayColor();
  static Ref<UIColor> labelColor();
  static Ref<UIColor> secondaryLabelColor();
  static Ref<UIColor> placeholderTextColor();
  static Ref<UIColor> systemBackgroundColor();
  static Ref<UIColor> secondarySystemBackgroundColor();
  static Ref<UIColor> separatorColor();

  // The appearance dynamic colours resolve against (light until set).
  static UIUserInterfaceStyle currentUserInterfaceStyle();
  static void setCurrentUserInterfaceStyle(UIUserInterfaceStyle style);

  // A fixed colour: this one unless it is dynamic.
  Ref<UIColor> resolvedColorWithUserInterfaceStyle(UIUserInterfaceStyle style);
  bool isDynamic() const { return provider_ != nullptr; }

  // Components in the current appearance.
  double red() const;
  double green() const;
  double blue() const;
  double alpha() const;
  Ref<UIColor> colorWithAlphaComponent(double alpha);
  bool isEqual(const Ref<NSObject>& other) const;
  std::string description() const override;

 private:
  struct RGBA {
    double red = 0, green = 0, blue = 0, alpha = 0;
    bool operator==(const RGBA&) const = default;
  };
  RGBA current() const;

  RGBA rgba_;
  Provider provider_;
};
