// The drawing context of the device's graphics framework over Cairo, with the C functions
// code written for the device calls. Coordinates are points with y going down (a UIKit
// context); the context maps them to its surface's pixels at its scale. One thread at a time.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

#include "platform/graphics/CGGeometry.h"
#include "platform/graphics/UIColor.h"

typedef struct _cairo cairo_t;
typedef struct _cairo_surface cairo_surface_t;
class UIImage;

// The device's values.
enum CGLineCap : int { kCGLineCapButt, kCGLineCapRound, kCGLineCapSquare };
enum CGLineJoin : int { kCGLineJoinMiter, kCGLineJoinRound, kCGLineJoinBevel };
enum CGPathDrawingMode : int {
  kCGPathFill,
  kCGPathEOFill,
  kCGPathStroke,
  kCGPathFillStroke,
  kCGPathEOFillStroke,
};
using CGGradientDrawingOptions = unsigned;
inline constexpr CGGradientDrawingOptions kCGGradientDrawsBeforeStartLocation = 1;
inline constexpr CGGradientDrawingOptions kCGGradientDrawsAfterEndLocation = 2;

// Colour stops from 0 to 1, in RGBA.
struct CGGradient {
  struct Stop {
    double location, red, green, blue, alpha;
  };
  std::vector<Stop> stops;
};
using CGGradientRef = std::shared_ptr<const CGGradient>;

class CGContext {
 public:
  // Draws on `surface` (an image surface; referenced while the context lives).
  CGContext(cairo_surface_t* surface, double scale);
  ~CGContext();
  CGContext(const CGContext&) = delete;
  CGContext& operator=(const CGContext&) = delete;

  cairo_t* cairo() const { return cairo_; }
  cairo_surface_t* surface() const { return surface_; }
  double scale() const { return scale_; }

  struct Paint {
    double red = 0, green = 0, blue = 0, alpha = 1;
  };
  struct State {
    Paint fill;
    Paint stroke;
    double alpha = 1;
  };
  State& state() { return states_.back(); }
  void save();
  // An unbalanced restore is ignored.
  void restore();
  // The fill or stroke paint, global alpha applied, as Cairo's source.
  void useFill();
  void useStroke();
  // Runs `draw` on an empty path and puts the caller's path back afterwards (a device
  // context's path survives rectangle fills, image and text drawing).
  void withOwnPath(const std::function<void(cairo_t*)>& draw);

 private:
  cairo_surface_t* surface_;
  cairo_t* cairo_;
  double scale_;
  std::vector<State> states_{State{}};
};
using CGContextRef = CGContext*;

// Evenly spaced when `locations` is empty or does not match the colours; null without colours.
CGGradientRef CGGradientCreateWithColors(const std::vector<Ref<UIColor>>& colors,
                                         const std::vector<double>& locations = {});

// Every function below ignores a null context.
void CGContextSaveGState(CGContextRef c);
void CGContextRestoreGState(CGContextRef c);

void CGContextSetRGBFillColor(CGContextRef c, double red, double green, double blue, double alpha);
void CGContextSetRGBStrokeColor(CGContextRef c, double red, double green, double blue,
                                double alpha);
void CGContextSetGrayFillColor(CGContextRef c, double gray, double alpha);
// A null colour reads as clear.
void CGContextSetFillColorWithColor(CGContextRef c, const Ref<UIColor>& color);
void CGContextSetStrokeColorWithColor(CGContextRef c, const Ref<UIColor>& color);
void CGContextSetAlpha(CGContextRef c, double alpha);
void CGContextSetLineWidth(CGContextRef c, double width);
void CGContextSetLineCap(CGContextRef c, CGLineCap cap);
void CGContextSetLineJoin(CGContextRef c, CGLineJoin join);
void CGContextSetMiterLimit(CGContextRef c, double limit);
// No lengths (or any negative length, or all zero) turns dashing off.
void CGContextSetLineDash(CGContextRef c, double phase, const double* lengths, size_t count);

void CGContextBeginPath(CGContextRef c);
void CGContextMoveToPoint(CGContextRef c, double x, double y);
void CGContextAddLineToPoint(CGContextRef c, double x, double y);
void CGContextAddCurveToPoint(CGContextRef c, double cp1x, double cp1y, double cp2x, double cp2y,
                              double x, double y);
void CGContextAddQuadCurveToPoint(CGContextRef c, double cpx, double cpy, double x, double y);
// Angles in radians; `clockwise` 0 runs the way angles grow (clockwise on the y-down screen).
void CGContextAddArc(CGContextRef c, double x, double y, double radius, double startAngle,
                     double endAngle, int clockwise);
void CGContextAddRect(CGContextRef c, CGRect rect);
void CGContextAddEllipseInRect(CGContextRef c, CGRect rect);
void CGContextClosePath(CGContextRef c);
bool CGContextIsPathEmpty(CGContextRef c);

// Each consumes the current path.
void CGContextFillPath(CGContextRef c);
void CGContextEOFillPath(CGContextRef c);
void CGContextStrokePath(CGContextRef c);
void CGContextDrawPath(CGContextRef c, CGPathDrawingMode mode);
void CGContextClip(CGContextRef c);
void CGContextEOClip(CGContextRef c);

// These leave the current path alone.
void CGContextFillRect(CGContextRef c, CGRect rect);
void CGContextStrokeRect(CGContextRef c, CGRect rect);
void CGContextStrokeRectWithWidth(CGContextRef c, CGRect rect, double width);
// Makes the rectangle transparent.
void CGContextClearRect(CGContextRef c, CGRect rect);
void CGContextFillEllipseInRect(CGContextRef c, CGRect rect);
void CGContextStrokeEllipseInRect(CGContextRef c, CGRect rect);
void CGContextClipToRect(CGContextRef c, CGRect rect);
CGRect CGContextGetClipBoundingBox(CGContextRef c);

void CGContextTranslateCTM(CGContextRef c, double tx, double ty);
void CGContextScaleCTM(CGContextRef c, double sx, double sy);
void CGContextRotateCTM(CGContextRef c, double angle);
void CGContextConcatCTM(CGContextRef c, CGAffineTransform transform);
// From points to the surface's pixels.
CGAffineTransform CGContextGetCTM(CGContextRef c);

void CGContextDrawLinearGradient(CGContextRef c, const CGGradientRef& gradient, CGPoint start,
                                 CGPoint end, CGGradientDrawingOptions options);
void CGContextDrawRadialGradient(CGContextRef c, const CGGradientRef& gradient, CGPoint startCenter,
                                 double startRadius, CGPoint endCenter, double endRadius,
                                 CGGradientDrawingOptions options);
// As on the device, the image's first row lands at the rectangle's bottom in this y-down
// context (it shows upside down); UIImage's drawInRect: draws it upright.
void CGContextDrawImage(CGContextRef c, CGRect rect, const Ref<UIImage>& image);
