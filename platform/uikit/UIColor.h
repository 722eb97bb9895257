/*
 * Declares a colour value whose components are set only by its class factories; there are no
 * setters, so a colour can be shared without its holders seeing it change.
 */
#pragma once

#include "platform/objc/ClassBuilder.h"

// A colour as four components from 0 to 1 (out-of-range components are clamped).
class UIColor : public NSObject {
  OBJC_CLASS(UIColor, NSObject);

  static Ref<UIColor> colorWithRed_green_blue_alpha(double red, double green, double blue,
                                                    double alpha);
  static Ref<UIColor> colorWithWhite_alpha(double white, double alpha);
  static Ref<UIColor> whiteColor();
  static Ref<UIColor> blackColor();
  static Ref<UIColor> clearColor();

  double red() const { return red_; }
  double green() const { return green_; }
  double blue() const { return blue_; }
  double alpha() const { return alpha_; }
  bool isEqual(const Ref<NSObject>& other) const;
  std::string description() const override;

 private:
  // An instance no factory has filled in has the same components as clearColor.
  double red_ = 0;
  double green_ = 0;
  double blue_ = 0;
  double alpha_ = 0;
};
