#pragma once

#include <vector>

#include "platform/graphics/UIImage.h"
#include "platform/maps/MAOverlayRenderer.h"
#include "platform/maps/MAPolyline.h"

// Draws a polyline overlay: joins 0 bevel, 1 miter, 2 round; caps 0 butt, 1 square, 2 round;
// dashes 0 none, 1 squares, 2 dots. A stroke image is laid along the line, turned with each
// segment, once per image length.
class MAPolylineRenderer : public MAOverlayRenderer {
  OBJC_CLASS(MAPolylineRenderer, MAOverlayRenderer);
  enum LineJoin { kMALineJoinBevel = 0, kMALineJoinMiter = 1, kMALineJoinRound = 2 };
  enum LineCap { kMALineCapButt = 0, kMALineCapSquare = 1, kMALineCapRound = 2 };
  enum LineDash { kMALineDashTypeNone = 0, kMALineDashTypeSquare = 1, kMALineDashTypeDot = 2 };

  static Ref<MAPolylineRenderer> rendererWithPolyline(const Ref<MAPolyline>& polyline);
  virtual Ref<MAPolylineRenderer> initWithOverlay(const Ref<MAOverlay>& overlay);

  int lineJoinType() const { return lineJoinType_; }
  void setLineJoinType(int type) { lineJoinType_ = type; }
  int lineCapType() const { return lineCapType_; }
  void setLineCapType(int type) { lineCapType_ = type; }
  int lineDashType() const { return lineDashType_; }
  void setLineDashType(int type) { lineDashType_ = type; }
  Ref<UIImage> strokeImage() const { return strokeImage_; }
  void setStrokeImage(Ref<UIImage> image);

  void drawInContext(CGContextRef context, const MAMapView& map) const override;

 protected:
  bool fills() const override { return false; }
  // Join, cap, width and dash of the line on the context.
  void applyLineStyle(CGContextRef context) const;
  std::vector<CGPoint> screenPoints(const MAMapView& map) const;
  void drawStrokeImage(CGContextRef context, const std::vector<CGPoint>& points) const;

 private:
  int lineJoinType_ = kMALineJoinRound;
  int lineCapType_ = kMALineCapRound;
  int lineDashType_ = kMALineDashTypeNone;
  Ref<UIImage> strokeImage_;
};
