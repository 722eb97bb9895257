/*
 * Draws shapes, gradients and images through a Core Graphics style C interface on top of a Cairo
 * context. Cairo itself holds the path, clip, matrix and line settings, while fill colour, stroke
 * colour and global alpha sit in a separate stack of states, because Cairo has a single source for
 * both kinds of painting. Those colours become Cairo's source only just before a fill or stroke.
 * Saving and restoring move both stacks together, so they must stay in step. The free functions
 * accept a null context, and coordinates that are not finite are dropped before they reach Cairo.
 */
#include "platform/graphics/CGContext.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "platform/graphics/DrawingLibrary.h"
#include "platform/graphics/UIImage.h"

namespace {

// A non-finite value would put Cairo's context in a lasting error state: such calls are
// ignored instead.
bool finite(std::initializer_list<double> values) {
  return std::all_of(values.begin(), values.end(), [](double v) { return std::isfinite(v); });
}

bool finite(CGRect r) {
  return finite({r.origin.x, r.origin.y, r.size.width, r.size.height});
}

// NaN has to be caught first, since std::clamp would hand it back unchanged. Infinities need no
// such care: they clamp to 0 or 1, just as 1.7 becomes 1.
double unit(double value) {
  return std::isnan(value) ? 0 : std::clamp(value, 0.0, 1.0);
}

CGContext::Paint paintOf(double red, double green, double blue, double alpha) {
  return {unit(red), unit(green), unit(blue), unit(alpha)};
}

// No colour means fully transparent, so painting with it leaves no mark. Components are taken from
// the colour as they are, without the clamp of the overload above.
CGContext::Paint paintOf(const Ref<UIColor>& color) {
  if (!color) return {0, 0, 0, 0};
  return {color->red(), color->green(), color->blue(), color->alpha()};
}

void addRect(cairo_t* cr, CGRect rect) {
  rect = CGRectStandardize(rect);
  DrawingLibrary::api().cairo_rectangle(cr, rect.origin.x, rect.origin.y, rect.size.width,
                                        rect.size.height);
}

// Draws a unit circle in a moved and stretched space: a rect at (10, 20) of 40 by 20 gives the
// centre (30, 30) and the scales 20 and 10. An empty rect is left out because a scale of 0 would
// make the matrix singular, which is an error for Cairo.
void addEllipse(cairo_t* cr, CGRect rect) {
  rect = CGRectStandardize(rect);
  if (rect.size.width <= 0 || rect.size.height <= 0) return;
  DrawingLibrary::api().cairo_save(cr);
  DrawingLibrary::api().cairo_translate(cr, CGRectGetMidX(rect), CGRectGetMidY(rect));
  DrawingLibrary::api().cairo_scale(cr, rect.size.width / 2, rect.size.height / 2);
  // Without a new subpath the arc would be joined by a straight line to the current point of
  // whatever path came before.
  DrawingLibrary::api().cairo_new_sub_path(cr);
  DrawingLibrary::api().cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
  DrawingLibrary::api().cairo_close_path(cr);
  // The path is not part of what Cairo saves, so the ellipse survives this. Going back to the old
  // matrix before any stroke keeps the pen round, and the line equally wide all along the ellipse.
  DrawingLibrary::api().cairo_restore(cr);
}

// Uses up the current path, as cairo_fill clears it. The rule is set on every call because Cairo
// remembers the last one used, by a clip as well.
void fill(CGContextRef c, cairo_fill_rule_t rule) {
  c->useFill();
  DrawingLibrary::api().cairo_set_fill_rule(c->cairo(), rule);
  DrawingLibrary::api().cairo_fill(c->cairo());
}

void stroke(CGContextRef c) {
  c->useStroke();
  DrawingLibrary::api().cairo_stroke(c->cairo());
}

// Leaves the path in place so that a stroke of the same outline can follow; that stroke then sets
// its own source.
void fillPreserving(CGContextRef c, cairo_fill_rule_t rule) {
  c->useFill();
  DrawingLibrary::api().cairo_set_fill_rule(c->cairo(), rule);
  DrawingLibrary::api().cairo_fill_preserve(c->cairo());
}

// Applies `change` to a copy of the matrix and keeps it only when it stays invertible.
template <typename Change>
void changeCTM(CGContextRef c, Change change) {
  if (!c) return;
  cairo_matrix_t matrix;
  DrawingLibrary::api().cairo_get_matrix(c->cairo(), &matrix);
  change(&matrix);
  // cairo_matrix_invert overwrites its argument, so the test runs on a second copy. A scale of 0
  // fails here and the context keeps its former matrix, where setting the singular one would put
  // Cairo in a lasting error state.
  cairo_matrix_t inverse = matrix;
  if (DrawingLibrary::api().cairo_matrix_invert(&inverse) != CAIRO_STATUS_SUCCESS) return;
  DrawingLibrary::api().cairo_set_matrix(c->cairo(), &matrix);
}

// A gradient pattern replaces the colour source, so the global alpha has to be multiplied into the
// stops: a stop of 0.5 under an alpha of 0.4 is added as 0.2.
void addStops(cairo_pattern_t* pattern, const CGGradient& gradient, double alpha) {
  for (const auto& stop : gradient.stops) {
    DrawingLibrary::api().cairo_pattern_add_color_stop_rgba(
        pattern, stop.location, stop.red, stop.green, stop.blue, stop.alpha * alpha);
  }
}

// Paints the whole clip with the radial gradient: without an extend option only between the
// circles, with either option beyond both.
void paintRadial(CGContextRef c, cairo_pattern_t* pattern, const CGGradient& gradient,
                 CGGradientDrawingOptions options) {
  // Takes over the caller's reference to the pattern and drops it at the end; the Cairo context
  // keeps a reference of its own while the pattern is its source.
  addStops(pattern, gradient, c->state().alpha);
  const bool extend = (options & kCGGradientDrawsBeforeStartLocation) != 0 ||
                      (options & kCGGradientDrawsAfterEndLocation) != 0;
  DrawingLibrary::api().cairo_pattern_set_extend(pattern,
                                                 extend ? CAIRO_EXTEND_PAD : CAIRO_EXTEND_NONE);
  DrawingLibrary::api().cairo_set_source(c->cairo(), pattern);
  DrawingLibrary::api().cairo_paint(c->cairo());
  DrawingLibrary::api().cairo_pattern_destroy(pattern);
}

}  // namespace

// Takes its own reference to the surface, so the caller may release theirs. The initial scale lets
// callers work in points: at scale 2 a line one unit wide covers two pixels. It stays part of the
// matrix, and so shows up in CGContextGetCTM.
CGContext::CGContext(cairo_surface_t* surface, double scale)
    : surface_(DrawingLibrary::api().cairo_surface_reference(surface)),
      cairo_(DrawingLibrary::api().cairo_create(surface)),
      scale_(scale) {
  DrawingLibrary::api().cairo_scale(cairo_, scale, scale);
}

CGContext::~CGContext() {
  DrawingLibrary::api().cairo_destroy(cairo_);
  DrawingLibrary::api().cairo_surface_destroy(surface_);
}

void CGContext::save() {
  DrawingLibrary::api().cairo_save(cairo_);
  states_.push_back(states_.back());
}

void CGContext::restore() {
  // The bottom state is never popped, so a restore without a save does nothing. Otherwise the
  // state stack would run empty, and an unmatched cairo_restore would put the context in an error
  // state.
  if (states_.size() == 1) return;
  states_.pop_back();
  DrawingLibrary::api().cairo_restore(cairo_);
}

void CGContext::useFill() {
  const Paint& p = state().fill;
  DrawingLibrary::api().cairo_set_source_rgba(cairo_, p.red, p.green, p.blue,
                                              p.alpha * state().alpha);
}

// Lets a shape be painted at once without losing the path the caller is still building: that path
// is set aside, `draw` works on an empty one, and the old path is put back. The copy is in user
// space, so `draw` must leave the matrix as it found it, or the path would return in another
// place.
void CGContext::withOwnPath(const std::function<void(cairo_t*)>& draw) {
  cairo_path_t* kept = DrawingLibrary::api().cairo_has_current_point(cairo_)
                           ? DrawingLibrary::api().cairo_copy_path(cairo_)
                           : nullptr;
  DrawingLibrary::api().cairo_new_path(cairo_);
  draw(cairo_);
  DrawingLibrary::api().cairo_new_path(cairo_);
  if (kept == nullptr) return;
  DrawingLibrary::api().cairo_append_path(cairo_, kept);
  DrawingLibrary::api().cairo_path_destroy(kept);
}

void CGContext::useStroke() {
  const Paint& p = state().stroke;
  DrawingLibrary::api().cairo_set_source_rgba(cairo_, p.red, p.green, p.blue,
                                              p.alpha * state().alpha);
}

CGGradientRef CGGradientCreateWithColors(const std::vector<Ref<UIColor>>& colors,
                                         const std::vector<double>& locations) {
  if (colors.empty()) return nullptr;
  auto gradient = std::make_shared<CGGradient>();
  // Locations count only when there is one for each colour. Otherwise the stops are spread evenly,
  // three colours landing at 0, 0.5 and 1, and a single colour goes to 0, which avoids a division
  // by zero.
  const bool given = locations.size() == colors.size();
  for (size_t i = 0; i < colors.size(); ++i) {
    const double even = colors.size() == 1 ? 0 : static_cast<double>(i) / (colors.size() - 1);
    const CGContext::Paint p = paintOf(colors[i]);
    gradient->stops.push_back({given ? unit(locations[i]) : even, p.red, p.green, p.blue, p.alpha});
  }
  return gradient;
}

void CGContextSaveGState(CGContextRef c) {
  if (c) c->save();
}

void CGContextRestoreGState(CGContextRef c) {
  if (c) c->restore();
}

void CGContextSetRGBFillColor(CGContextRef c, double red, double green, double blue, double alpha) {
  if (c) c->state().fill = paintOf(red, green, blue, alpha);
}

void CGContextSetRGBStrokeColor(CGContextRef c, double red, double green, double blue,
                                double alpha) {
  if (c) c->state().stroke = paintOf(red, green, blue, alpha);
}

void CGContextSetGrayFillColor(CGContextRef c, double gray, double alpha) {
  CGContextSetRGBFillColor(c, gray, gray, gray, alpha);
}

void CGContextSetFillColorWithColor(CGContextRef c, const Ref<UIColor>& color) {
  if (c) c->state().fill = paintOf(color);
}

void CGContextSetStrokeColorWithColor(CGContextRef c, const Ref<UIColor>& color) {
  if (c) c->state().stroke = paintOf(color);
}

// Only stored here and multiplied in when something is painted, so it affects colours set before
// it as well as after it.
void CGContextSetAlpha(CGContextRef c, double alpha) {
  if (c) c->state().alpha = unit(alpha);
}

void CGContextSetLineWidth(CGContextRef c, double width) {
  if (c && finite({width}) && width >= 0)
    DrawingLibrary::api().cairo_set_line_width(c->cairo(), width);
}

void CGContextSetLineCap(CGContextRef c, CGLineCap cap) {
  // Indexed by the value of `cap`, so the order of the entries matters; a value outside 0 to 2
  // leaves the setting alone.
  static constexpr cairo_line_cap_t kCaps[] = {CAIRO_LINE_CAP_BUTT, CAIRO_LINE_CAP_ROUND,
                                               CAIRO_LINE_CAP_SQUARE};
  if (c && cap >= 0 && cap <= 2) DrawingLibrary::api().cairo_set_line_cap(c->cairo(), kCaps[cap]);
}

void CGContextSetLineJoin(CGContextRef c, CGLineJoin join) {
  static constexpr cairo_line_join_t kJoins[] = {CAIRO_LINE_JOIN_MITER, CAIRO_LINE_JOIN_ROUND,
                                                 CAIRO_LINE_JOIN_BEVEL};
  if (c && join >= 0 && join <= 2)
    DrawingLibrary::api().cairo_set_line_join(c->cairo(), kJoins[join]);
}

void CGContextSetMiterLimit(CGContextRef c, double limit) {
  if (c && finite({limit})) DrawingLibrary::api().cairo_set_miter_limit(c->cairo(), limit);
}

void CGContextSetLineDash(CGContextRef c, double phase, const double* lengths, size_t count) {
  if (!c) return;
  // A null `lengths` gives an empty list whatever `count` says, and an empty list means a solid
  // line.
  std::vector<double> dashes(lengths, lengths == nullptr ? lengths : lengths + count);
  const bool usable = finite({phase}) &&
                      std::all_of(dashes.begin(), dashes.end(),
                                  [](double d) { return std::isfinite(d) && d >= 0; }) &&
                      std::any_of(dashes.begin(), dashes.end(), [](double d) { return d > 0; });
  // Cairo treats a negative length, or a list with nothing but zeros, as an error. Such a pattern
  // falls back to a solid line with phase 0: {0, 0} draws solid, while {0, 4} is kept.
  if (!usable) dashes.clear();
  DrawingLibrary::api().cairo_set_dash(c->cairo(), dashes.data(), static_cast<int>(dashes.size()),
                                       usable ? phase : 0);
}

void CGContextBeginPath(CGContextRef c) {
  if (c) DrawingLibrary::api().cairo_new_path(c->cairo());
}

void CGContextMoveToPoint(CGContextRef c, double x, double y) {
  if (c && finite({x, y})) DrawingLibrary::api().cairo_move_to(c->cairo(), x, y);
}

void CGContextAddLineToPoint(CGContextRef c, double x, double y) {
  if (c && finite({x, y})) DrawingLibrary::api().cairo_line_to(c->cairo(), x, y);
}

void CGContextAddCurveToPoint(CGContextRef c, double cp1x, double cp1y, double cp2x, double cp2y,
                              double x, double y) {
  if (c && finite({cp1x, cp1y, cp2x, cp2y, x, y})) {
    DrawingLibrary::api().cairo_curve_to(c->cairo(), cp1x, cp1y, cp2x, cp2y, x, y);
  }
}

void CGContextAddQuadCurveToPoint(CGContextRef c, double cpx, double cpy, double x, double y) {
  if (!c || !finite({cpx, cpy, x, y})) return;
  // With no current point the curve starts at its own control point. Otherwise the start is read
  // from Cairo: on one axis, start 0, control 30 and end 60 give the cubic control points 20 and
  // 40.
  double x0 = cpx;
  double y0 = cpy;
  if (DrawingLibrary::api().cairo_has_current_point(c->cairo()))
    DrawingLibrary::api().cairo_get_current_point(c->cairo(), &x0, &y0);
  // The cubic with the same shape: control points two thirds of the way to the quad's one.
  DrawingLibrary::api().cairo_curve_to(c->cairo(), x0 + 2.0 / 3 * (cpx - x0),
                                       y0 + 2.0 / 3 * (cpy - y0), x + 2.0 / 3 * (cpx - x),
                                       y + 2.0 / 3 * (cpy - y), x, y);
}

void CGContextAddArc(CGContextRef c, double x, double y, double radius, double startAngle,
                     double endAngle, int clockwise) {
  if (!c || !finite({x, y, radius, startAngle, endAngle}) || radius < 0) return;
  // The flag decides which way the angles run, not just the look of the ends. From 0 to pi/2 the
  // negative arc goes down through three quarters of the circle, while the other branch draws one
  // quarter. Either way, a line first joins an existing current point to the start of the arc.
  if (clockwise) {
    DrawingLibrary::api().cairo_arc_negative(c->cairo(), x, y, radius, startAngle, endAngle);
  } else {
    DrawingLibrary::api().cairo_arc(c->cairo(), x, y, radius, startAngle, endAngle);
  }
}

void CGContextAddRect(CGContextRef c, CGRect rect) {
  if (c && finite(rect)) addRect(c->cairo(), rect);
}

void CGContextAddEllipseInRect(CGContextRef c, CGRect rect) {
  if (c && finite(rect)) addEllipse(c->cairo(), rect);
}

void CGContextClosePath(CGContextRef c) {
  if (c && DrawingLibrary::api().cairo_has_current_point(c->cairo()))
    DrawingLibrary::api().cairo_close_path(c->cairo());
}

// Judged by the current point alone, so a path with nothing but a move in it already counts as not
// empty.
bool CGContextIsPathEmpty(CGContextRef c) {
  return !c || !DrawingLibrary::api().cairo_has_current_point(c->cairo());
}

void CGContextFillPath(CGContextRef c) {
  if (c) fill(c, CAIRO_FILL_RULE_WINDING);
}

void CGContextEOFillPath(CGContextRef c) {
  if (c) fill(c, CAIRO_FILL_RULE_EVEN_ODD);
}

void CGContextStrokePath(CGContextRef c) {
  if (c) stroke(c);
}

void CGContextDrawPath(CGContextRef c, CGPathDrawingMode mode) {
  if (!c) return;
  switch (mode) {
    case kCGPathFill:
      return fill(c, CAIRO_FILL_RULE_WINDING);
    case kCGPathEOFill:
      return fill(c, CAIRO_FILL_RULE_EVEN_ODD);
    case kCGPathStroke:
      return stroke(c);
    case kCGPathFillStroke:
      // The fill goes first so that the line lies on top of it; in the opposite order the fill
      // would cover the inner half of the line.
      fillPreserving(c, CAIRO_FILL_RULE_WINDING);
      return stroke(c);
    case kCGPathEOFillStroke:
      fillPreserving(c, CAIRO_FILL_RULE_EVEN_ODD);
      return stroke(c);
  }
  // Reached only by a value that matches no case: nothing is painted, but the path is still
  // cleared, as it is after the other modes.
  DrawingLibrary::api().cairo_new_path(c->cairo());
}

// The new clip is the overlap of the old one and the path, so it can only shrink; a larger clip
// comes back only by restoring a saved state. The path is used up, as with a fill.
void CGContextClip(CGContextRef c) {
  if (!c) return;
  DrawingLibrary::api().cairo_set_fill_rule(c->cairo(), CAIRO_FILL_RULE_WINDING);
  DrawingLibrary::api().cairo_clip(c->cairo());
}

void CGContextEOClip(CGContextRef c) {
  if (!c) return;
  DrawingLibrary::api().cairo_set_fill_rule(c->cairo(), CAIRO_FILL_RULE_EVEN_ODD);
  DrawingLibrary::api().cairo_clip(c->cairo());
}

void CGContextFillRect(CGContextRef c, CGRect rect) {
  if (!c || !finite(rect)) return;
  c->withOwnPath([&](cairo_t* cr) {
    addRect(cr, rect);
    fill(c, CAIRO_FILL_RULE_WINDING);
  });
}

void CGContextStrokeRect(CGContextRef c, CGRect rect) {
  if (!c || !finite(rect)) return;
  c->withOwnPath([&](cairo_t* cr) {
    addRect(cr, rect);
    stroke(c);
  });
}

void CGContextStrokeRectWithWidth(CGContextRef c, CGRect rect, double width) {
  if (!c || !finite({width}) || width < 0) return;
  // Only the line width has to come back, so Cairo's state is saved directly and the stack of
  // colours is left alone. A rect that is not finite is turned away by the call below, between a
  // matched save and restore.
  DrawingLibrary::api().cairo_save(c->cairo());
  DrawingLibrary::api().cairo_set_line_width(c->cairo(), width);
  CGContextStrokeRect(c, rect);
  DrawingLibrary::api().cairo_restore(c->cairo());
}

void CGContextClearRect(CGContextRef c, CGRect rect) {
  if (!c || !finite(rect)) return;
  c->withOwnPath([&](cairo_t* cr) {
    addRect(cr, rect);
    DrawingLibrary::api().cairo_save(cr);
    // The clear operator makes the covered pixels transparent whatever the source colour or alpha,
    // though still only within the clip. The surrounding save and restore keep it from affecting
    // later drawing. No fill rule is set, since a lone rectangle fills alike under both.
    DrawingLibrary::api().cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    DrawingLibrary::api().cairo_fill(cr);
    DrawingLibrary::api().cairo_restore(cr);
  });
}

void CGContextFillEllipseInRect(CGContextRef c, CGRect rect) {
  if (!c || !finite(rect)) return;
  c->withOwnPath([&](cairo_t* cr) {
    addEllipse(cr, rect);
    fill(c, CAIRO_FILL_RULE_WINDING);
  });
}

void CGContextStrokeEllipseInRect(CGContextRef c, CGRect rect) {
  if (!c || !finite(rect)) return;
  c->withOwnPath([&](cairo_t* cr) {
    addEllipse(cr, rect);
    stroke(c);
  });
}

void CGContextClipToRect(CGContextRef c, CGRect rect) {
  if (!c || !finite(rect)) return;
  // The clip belongs to Cairo's state and not to the path, so it outlives the return of the
  // caller's path and lasts until the state is restored.
  c->withOwnPath([&](cairo_t* cr) {
    addRect(cr, rect);
    DrawingLibrary::api().cairo_clip(cr);
  });
}

CGRect CGContextGetClipBoundingBox(CGContextRef c) {
  if (!c) return CGRectNull;
  double x1, y1, x2, y2;
  // The extents are in user space and so follow the matrix: a clip of 100 by 100 pixels under a
  // scale of 2 is reported as 50 by 50. Under a rotation they are the box around the clip.
  DrawingLibrary::api().cairo_clip_extents(c->cairo(), &x1, &y1, &x2, &y2);
  return CGRectMake(x1, y1, x2 - x1, y2 - y1);
}

void CGContextTranslateCTM(CGContextRef c, double tx, double ty) {
  if (!finite({tx, ty})) return;
  // The new step applies to coordinates before the existing matrix does: after a scale of 2, a
  // translation by 10 moves drawing by 20.
  changeCTM(c, [&](cairo_matrix_t* m) { DrawingLibrary::api().cairo_matrix_translate(m, tx, ty); });
}

void CGContextScaleCTM(CGContextRef c, double sx, double sy) {
  if (!finite({sx, sy})) return;
  changeCTM(c, [&](cairo_matrix_t* m) { DrawingLibrary::api().cairo_matrix_scale(m, sx, sy); });
}

void CGContextRotateCTM(CGContextRef c, double angle) {
  if (!finite({angle})) return;
  changeCTM(c, [&](cairo_matrix_t* m) { DrawingLibrary::api().cairo_matrix_rotate(m, angle); });
}

void CGContextConcatCTM(CGContextRef c, CGAffineTransform t) {
  if (!finite({t.a, t.b, t.c, t.d, t.tx, t.ty})) return;
  changeCTM(c, [&](cairo_matrix_t* m) {
    cairo_matrix_t by;
    DrawingLibrary::api().cairo_matrix_init(&by, t.a, t.b, t.c, t.d, t.tx, t.ty);
    // The first factor is applied first, so `t` acts on user coordinates and the old matrix on the
    // result, in line with the translate, scale and rotate calls. Cairo allows the result to be
    // one of the factors.
    DrawingLibrary::api().cairo_matrix_multiply(m, &by, m);
  });
}

CGAffineTransform CGContextGetCTM(CGContextRef c) {
  if (!c) return CGAffineTransformIdentity;
  cairo_matrix_t m;
  DrawingLibrary::api().cairo_get_matrix(c->cairo(), &m);
  // Cairo's yx comes before xy here because b is the y part of the x axis; the order matches the
  // one CGContextConcatCTM passes in. A fresh context of scale 2 answers a and d of 2, not the
  // identity.
  return CGAffineTransformMake(m.xx, m.yx, m.xy, m.yy, m.x0, m.y0);
}

void CGContextDrawLinearGradient(CGContextRef c, const CGGradientRef& gradient, CGPoint start,
                                 CGPoint end, CGGradientDrawingOptions options) {
  if (!c || !gradient || !finite({start.x, start.y, end.x, end.y})) return;
  cairo_t* cr = c->cairo();
  const double length = std::hypot(end.x - start.x, end.y - start.y);
  // Only the sides the options ask for are painted beyond the ends: the clip is the band
  // between them, widened to a side when asked, in a space where the gradient runs along x.
  c->withOwnPath([&](cairo_t*) {
    // Covers the matrix, the clip and the source. It must be undone before this function returns,
    // since the caller's path is then appended under whatever matrix is current.
    DrawingLibrary::api().cairo_save(cr);
    DrawingLibrary::api().cairo_translate(cr, start.x, start.y);
    if (length > 0)
      DrawingLibrary::api().cairo_rotate(cr, std::atan2(end.y - start.y, end.x - start.x));
    // Far enough to cover the clip, near enough for Cairo's fixed-point coordinates.
    double x1, y1, x2, y2;
    DrawingLibrary::api().cairo_clip_extents(cr, &x1, &y1, &x2, &y2);
    const double far = std::max({std::abs(x1), std::abs(y1), std::abs(x2), std::abs(y2)}) + length;
    // With clip extents reaching 300 and a length of 100, `far` is 400: the band runs from 0 to
    // 100 with no options, from -400 to 100 with the start option, and from 0 to 400 with the end
    // option.
    const double from = (options & kCGGradientDrawsBeforeStartLocation) ? -far : 0;
    const double to = (options & kCGGradientDrawsAfterEndLocation) ? far : length;
    DrawingLibrary::api().cairo_rectangle(cr, from, -far, to - from, 2 * far);
    DrawingLibrary::api().cairo_clip(cr);
    cairo_pattern_t* pattern = DrawingLibrary::api().cairo_pattern_create_linear(0, 0, length, 0);
    addStops(pattern, *gradient, c->state().alpha);
    // Padding carries the end colours on without limit; which sides of them show is settled by the
    // clip alone.
    DrawingLibrary::api().cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
    DrawingLibrary::api().cairo_set_source(cr, pattern);
    DrawingLibrary::api().cairo_paint(cr);
    DrawingLibrary::api().cairo_pattern_destroy(pattern);
    DrawingLibrary::api().cairo_restore(cr);
  });
}

void CGContextDrawRadialGradient(CGContextRef c, const CGGradientRef& gradient, CGPoint startCenter,
                                 double startRadius, CGPoint endCenter, double endRadius,
                                 CGGradientDrawingOptions options) {
  if (!c || !gradient ||
      !finite({startCenter.x, startCenter.y, startRadius, endCenter.x, endCenter.y, endRadius}) ||
      startRadius < 0 || endRadius < 0) {
    return;
  }
  // Painting covers the clip without touching the path, so unlike the linear case nothing has to
  // be set aside. The new pattern is handed over to paintRadial, which releases it.
  paintRadial(c,
              DrawingLibrary::api().cairo_pattern_create_radial(
                  startCenter.x, startCenter.y, startRadius, endCenter.x, endCenter.y, endRadius),
              *gradient, options);
}

void CGContextDrawImage(CGContextRef c, CGRect rect, const Ref<UIImage>& image) {
  if (!c || !image || !finite(rect)) return;
  rect = CGRectStandardize(rect);
  cairo_t* cr = c->cairo();
  DrawingLibrary::api().cairo_save(cr);
  // Mirrors the image within its own rect: with y 10 and height 20 the offset is 40, so 10 maps to
  // 30 and 30 to 10. The rect stays where it is and its content is turned upside down, as Core
  // Graphics does in a context whose y axis points down.
  DrawingLibrary::api().cairo_translate(cr, 0, 2 * rect.origin.y + rect.size.height);
  DrawingLibrary::api().cairo_scale(cr, 1, -1);
  image->drawInContext(c, rect);
  DrawingLibrary::api().cairo_restore(cr);
}
