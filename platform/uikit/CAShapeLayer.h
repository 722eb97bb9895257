// A layer that draws its path: filled with `fillColor`, then stroked with `strokeColor` at
// `lineWidth` with `lineCap`, under a shadow when the layer has one (the path again, offset,
// in the shadow colour at the shadow opacity). The stand-in's layers hold no sublayers: the
// view that owns one draws it from its drawRect: (drawInContext:, in the layer's bounds
// space). Main thread only.
#pragma once

#include "platform/graphics/CGContext.h"
#include "platform/uikit/CALayer.h"
#include "platform/uikit/UIBezierPath.h"

inline constexpr const char* kCALineCapButt = "butt";
inline constexpr const char* kCALineCapRound = "round";
inline constexpr const char* kCALineCapSquare = "square";

class CAShapeLayer : public CALayer {
  OBJC_CLASS(CAShapeLayer, CALayer);

  Ref<UIBezierPath> path() const { return path_; }
  void setPath(Ref<UIBezierPath> path) { path_ = std::move(path); }
  // Black by default; null draws no fill.
  Ref<UIColor> fillColor() const { return fillColor_; }
  void setFillColor(Ref<UIColor> color) { fillColor_ = std::move(color); }
  // None by default.
  Ref<UIColor> strokeColor() const { return strokeColor_; }
  void setStrokeColor(Ref<UIColor> color) { strokeColor_ = std::move(color); }
  double lineWidth() const { return lineWidth_; }
  // Negative and non-finite widths are refused.
  void setLineWidth(double width);
  const std::string& lineCap() const { return lineCap_; }
  // One of the kCALineCap names; another is refused.
  void setLineCap(const std::string& cap);

  void drawInContext(CGContextRef context);

 private:
  void drawPath(CGContextRef context, const Ref<UIColor>& fill, const Ref<UIColor>& stroke,
                double alpha);

  Ref<UIBezierPath> path_;
  Ref<UIColor> fillColor_ = UIColor::blackColor();
  Ref<UIColor> strokeColor_;
  double lineWidth_ = 1;
  std::string lineCap_ = kCALineCapButt;
};
