#pragma once

#include <string>

#include "platform/objc/ClassBuilder.h"

inline constexpr const char* kCAMediaTimingFunctionLinear = "linear";
inline constexpr const char* kCAMediaTimingFunctionEaseIn = "easeIn";
inline constexpr const char* kCAMediaTimingFunctionEaseOut = "easeOut";
inline constexpr const char* kCAMediaTimingFunctionEaseInEaseOut = "easeInEaseOut";
inline constexpr const char* kCAMediaTimingFunctionDefault = "default";

// A cubic Bézier from (0, 0) to (1, 1) through two control points: maps the elapsed fraction
// of an animation to the fraction of its change.
class CAMediaTimingFunction : public NSObject {
  OBJC_CLASS(CAMediaTimingFunction, NSObject);

  // An unknown name gives the linear function.
  static Ref<CAMediaTimingFunction> functionWithName(const std::string& name);
  static Ref<CAMediaTimingFunction> functionWithControlPoints(double x1, double y1, double x2,
                                                              double y2);

  // `t` is clamped to 0...1; answers 0 at 0 and 1 at 1.
  double solve(double t) const;

 private:
  double x1_ = 0, y1_ = 0, x2_ = 1, y2_ = 1;
};
