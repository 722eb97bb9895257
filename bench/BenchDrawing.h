// Pieces the drawing benchmarks share: the small picture they draw and the rounded rectangle
// path the straight Cairo sides trace.
#pragma once

#include <cairo.h>

#include <cmath>

#include "platform/graphics/UIGraphics.h"

// A 32 x 32 opaque picture: a blue disc on black.
inline Ref<UIImage> benchPicture() {
  UIGraphicsBeginImageContextWithOptions(CGSizeMake(32, 32), true, 1);
  CGContextRef c = UIGraphicsGetCurrentContext();
  CGContextSetFillColorWithColor(c, UIColor::systemBlueColor());
  CGContextFillEllipseInRect(c, CGRectMake(4, 4, 24, 24));
  Ref<UIImage> image = UIGraphicsGetImageFromCurrentImageContext();
  UIGraphicsEndImageContext();
  return image;
}

inline void benchRoundedRect(cairo_t* cr, double x, double y, double w, double h, double r) {
  cairo_new_sub_path(cr);
  cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
  cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
  cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
  cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
  cairo_close_path(cr);
}
