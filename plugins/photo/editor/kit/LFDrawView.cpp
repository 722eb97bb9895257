/*
 * Turns single-finger touches into strokes, paints them, and converts them to and from JSON. A
 * touch that begins appends a stroke, moves add points to the last stroke in the list, and the end
 * or cancellation of the touch closes it; the drawing flag ties these steps together. drawRect
 * walks the strokes oldest first, so later ones cover earlier ones, and leaves the painting of
 * each to drawStroke, which a subclass can override.
 */
#include "plugins/photo/editor/kit/LFDrawView.h"

#include <cmath>

#include "platform/graphics/UIGraphics.h"
#include "platform/objc/ClassBuilder.h"
#include "platform/uikit/UITouch.h"

OBJC_IMPLEMENT(LFDrawView) {}

Ref<UIView> LFDrawView::initWithFrame(CGRect frame) {
  UIView::initWithFrame(frame);
  setBackgroundColor(UIColor::clearColor());
  // Touches are refused at first, so a caller has to turn interaction on before a finger can draw.
  setUserInteractionEnabled(false);
  return std::static_pointer_cast<UIView>(self());
}

void LFDrawView::setLineWidth(double width) {
  // NaN, infinity, zero and negative widths leave the old width in place.
  if (std::isfinite(width) && width > 0) lineWidth_ = width;
}

void LFDrawView::undo() {
  if (strokes_.empty()) return;
  strokes_.pop_back();
  setNeedsDisplay();
}

void LFDrawView::touchesBegan_withEvent(const UITouchSet& touches, const Ref<UIEvent>&) {
  // Two fingers landing together start nothing, and another finger landing during a stroke is
  // ignored, so touches open one stroke at a time.
  if (touches.size() != 1 || drawing_) return;
  drawing_ = true;
  Stroke stroke;
  stroke.points.push_back(
      touches.front()->locationInView(std::static_pointer_cast<UIView>(self())));
  // The stroke takes its own colour, width and kind here, so a later change of pen leaves it as it
  // was drawn.
  stroke.color = lineColor_;
  stroke.width = lineWidth_;
  stroke.kind = strokeKind();
  strokes_.push_back(std::move(stroke));
  // Runs after the stroke is stored, so hasContent() is already true inside the callback.
  if (drawBegan) drawBegan();
}

void LFDrawView::touchesMoved_withEvent(const UITouchSet& touches, const Ref<UIEvent>&) {
  if (!drawing_ || touches.empty()) return;
  strokes_.back().points.push_back(
      touches.front()->locationInView(std::static_pointer_cast<UIView>(self())));
  setNeedsDisplay();
}

void LFDrawView::touchesEnded_withEvent(const UITouchSet&, const Ref<UIEvent>&) {
  endStroke();
}

void LFDrawView::touchesCancelled_withEvent(const UITouchSet&, const Ref<UIEvent>&) {
  endStroke();
}

void LFDrawView::endStroke() {
  // The end of a touch that opened no stroke stops here, which keeps drawEnded from being called
  // for it.
  if (!drawing_) return;
  drawing_ = false;
  setNeedsDisplay();
  if (drawEnded) drawEnded();
}

void LFDrawView::drawStroke(CGContextRef c, const Stroke& stroke) {
  // A stroke restored without a usable colour has a null one and follows the current pen colour.
  const Ref<UIColor>& color = stroke.color != nullptr ? stroke.color : lineColor_;
  CGContextSetRGBStrokeColor(c, color->red(), color->green(), color->blue(), color->alpha());
  CGContextSetLineWidth(c, stroke.width);
  CGContextSetLineCap(c, kCGLineCapRound);
  CGContextSetLineJoin(c, kCGLineJoinRound);
  CGContextMoveToPoint(c, stroke.points.front().x, stroke.points.front().y);
  // The loop begins with the first point again, so a one-point stroke still has a zero-length
  // segment, which the round cap paints as a dot.
  for (const CGPoint& p : stroke.points) CGContextAddLineToPoint(c, p.x, p.y);
  CGContextStrokePath(c);
}

void LFDrawView::drawRect(CGRect) {
  CGContextRef c = UIGraphicsGetCurrentContext();
  if (c == nullptr) return;
  for (const Stroke& stroke : strokes_) {
    if (stroke.points.empty()) continue;
    // Saving and restoring around each stroke keeps whatever state drawStroke sets, overrides
    // included, from leaking into the next one.
    CGContextSaveGState(c);
    drawStroke(c, stroke);
    CGContextRestoreGState(c);
  }
}

nlohmann::ordered_json LFDrawView::data() const {
  Json strokes = Json::array();
  for (const Stroke& stroke : strokes_) {
    Json points = Json::array();
    for (const CGPoint& p : stroke.points) points.push_back({p.x, p.y});
    const Ref<UIColor>& c = stroke.color != nullptr ? stroke.color : lineColor_;
    strokes.push_back({{"points", points},
                       {"color", {c->red(), c->green(), c->blue(), c->alpha()}},
                       {"width", stroke.width},
                       {"kind", stroke.kind}});
  }
  return strokes;
}

void LFDrawView::setData(const Json& data) {
  strokes_.clear();
  if (!data.is_array()) return;
  for (const Json& entry : data) {
    if (!entry.is_object() || !entry.contains("points") || !entry["points"].is_array()) continue;
    Stroke stroke;
    for (const Json& p : entry["points"]) {
      // A malformed point is dropped on its own; the entry is skipped only when no point is left.
      if (p.is_array() && p.size() == 2 && p[0].is_number() && p[1].is_number()) {
        stroke.points.push_back({p[0].get<double>(), p[1].get<double>()});
      }
    }
    if (stroke.points.empty()) continue;
    const Json color = entry.value("color", Json());
    if (color.is_array() && color.size() == 4) {
      // A component that is not a number keeps its default, so [1, "x", 0, null] gives red 1,
      // green 0, blue 0 and alpha 1.
      double rgba[4] = {0, 0, 0, 1};
      for (std::size_t i = 0; i < 4; ++i) {
        if (color[i].is_number()) rgba[i] = color[i].get<double>();
      }
      stroke.color = UIColor::colorWithRed_green_blue_alpha(rgba[0], rgba[1], rgba[2], rgba[3]);
    }
    const Json width = entry.value("width", Json());
    // A missing or non-positive width leaves the Stroke default of 5.
    if (width.is_number() && width.get<double>() > 0) stroke.width = width.get<double>();
    const Json kind = entry.value("kind", Json());
    if (kind.is_number_integer()) stroke.kind = kind.get<int>();
    strokes_.push_back(std::move(stroke));
  }
  setNeedsDisplay();
}
