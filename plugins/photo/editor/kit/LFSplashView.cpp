/*
 * Paints each stroke by clipping to its outline and drawing a brush image through it. A stroke
 * carries its own kind, so choosing another kind affects later strokes, while replacing a brush
 * also changes the strokes already made.
 */
#include "plugins/photo/editor/kit/LFSplashView.h"

#include <cmath>

#include "platform/graphics/UIGraphics.h"
#include "platform/objc/ClassBuilder.h"

OBJC_IMPLEMENT(LFSplashView) {}

void LFSplashView::setSplashKind(int kind) {
  // An unknown kind is ignored and the current one stays.
  if (kind >= 0 && kind < static_cast<int>(brushes_.size())) kind_ = kind;
}

void LFSplashView::setBrush(int kind, Ref<UIImage> brush) {
  if (kind < 0 || kind >= static_cast<int>(brushes_.size())) return;
  brushes_[static_cast<std::size_t>(kind)] = std::move(brush);
  setNeedsDisplay();
}

// The stroke's outline as round dabs half a width apart, then the brush through it.
void LFSplashView::drawStroke(CGContextRef c, const Stroke& stroke) {
  const Ref<UIImage>& brush = brushes_[static_cast<std::size_t>(stroke.kind) % brushes_.size()];
  if (brush == nullptr) return;
  const double r = stroke.width / 2;
  // The stroke must have at least one point.
  CGPoint last = stroke.points.front();
  // This first dab makes a single tap visible, since the loop adds none for a distance of zero.
  CGContextAddEllipseInRect(c, {{last.x - r, last.y - r}, {stroke.width, stroke.width}});
  for (const CGPoint& p : stroke.points) {
    const double distance = std::hypot(p.x - last.x, p.y - last.y);
    // With width 20 the radius is 10, so a distance of 25 takes 3 steps. The floor of 0.5 prevents
    // a division by zero for very thin strokes.
    const int steps = static_cast<int>(std::ceil(distance / std::max(r, 0.5)));
    for (int i = 1; i <= steps; ++i) {
      const double t = static_cast<double>(i) / steps;
      const CGPoint q{last.x + (p.x - last.x) * t, last.y + (p.y - last.y) * t};
      CGContextAddEllipseInRect(c, {{q.x - r, q.y - r}, {stroke.width, stroke.width}});
    }
    last = p;
  }
  CGContextClip(c);
  // The brush fills the whole bounds, not the stroke's box, so its pixels stay in place across
  // strokes.
  brush->drawInRect(bounds());
}
