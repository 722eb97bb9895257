// A path of circular arcs, each from its start angle to its end angle (radians; clockwise on
// the y-down screen when `clockwise`), joined by lines as on the device. Main thread only.
#pragma once

#include <vector>

#include "platform/graphics/CGContext.h"
#include "platform/objc/NSObject.h"

class UIBezierPath : public NSObject {
  OBJC_CLASS(UIBezierPath, NSObject);

  struct Arc {
    CGPoint center{};
    double radius = 0;
    double startAngle = 0;
    double endAngle = 0;
    bool clockwise = true;
  };

  static Ref<UIBezierPath> bezierPathWithArcCenter_radius_startAngle_endAngle_clockwise(
      CGPoint center, double radius, double startAngle, double endAngle, bool clockwise);
  // Arcs with a non-finite value or a negative radius are refused.
  void addArcWithCenter_radius_startAngle_endAngle_clockwise(CGPoint center, double radius,
                                                             double startAngle, double endAngle,
                                                             bool clockwise);
  const std::vector<Arc>& arcs() const { return arcs_; }
  bool isEmpty() const { return arcs_.empty(); }
  // Makes the path the context's current path.
  void addToContext(CGContextRef context) const;

 private:
  std::vector<Arc> arcs_;
};
