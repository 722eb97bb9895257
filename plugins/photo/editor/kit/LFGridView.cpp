/*
 * Keeps, draws and resizes the crop rectangle. gridRect_ is the shared state: the setters, a ratio
 * choice and a drag write it and ask for a redraw, and drawRect reads it. A drag starts in
 * touchesBegan, which picks a corner and saves dragStart_. touchesMoved then works out each new
 * rectangle from that saved one, and endResizing closes the drag. The size limits have to be set
 * before a drag, because they start as zero.
 */
#include "plugins/photo/editor/kit/LFGridView.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "platform/graphics/UIGraphics.h"
#include "platform/objc/ClassBuilder.h"
#include "platform/uikit/UITouch.h"
#include "plugins/photo/editor/kit/LFGeometry.h"

OBJC_IMPLEMENT(LFGridView) {}

namespace {

struct Ratio {
  int width;
  int height;
};

// Laid horizontally; a picture higher than wide takes them upright.
constexpr std::array<Ratio, 8> kBuiltIn{
    {{1, 1}, {3, 2}, {4, 3}, {5, 3}, {15, 9}, {16, 9}, {16, 10}, {2, 1}}};
// How far from a corner a finger still takes its handle, in points.
constexpr double kHandleReach = 30;
// Length and thickness of the white corner bars in points; they are only drawn, the touch area is
// set by the reach above.
constexpr double kHandleLength = 20;
constexpr double kHandleWidth = 3;

}  // namespace

Ref<UIView> LFGridView::initWithFrame(CGRect frame) {
  UIView::initWithFrame(frame);
  // A clear background lets the picture behind show through wherever drawRect paints nothing.
  setBackgroundColor(UIColor::clearColor());
  return std::static_pointer_cast<UIView>(self());
}

// A false `mask` leaves the mask as it is and never hides it; hiding goes through
// setShowMaskLayer.
void LFGridView::setGridRect_maskLayer_animated(CGRect rect, bool mask, bool animated) {
  auto apply = [this, rect, mask] {
    gridRect_ = rect;
    if (mask) showsMask_ = true;
    setNeedsDisplay();
  };
  if (!animated) {
    apply();
    return;
  }
  // The drawing follows the model at once; the animation is the view's redraw on the clock.
  UIView::animateWithDuration_animations(0.25, apply);
}

void LFGridView::setShowMaskLayer(bool show) {
  showsMask_ = show;
  setNeedsDisplay();
}

unsigned long LFGridView::ratioCount() const {
  // A non-empty extra list replaces the built-in ratios rather than adding to them.
  return extra_.empty() ? kBuiltIn.size() : extra_.size();
}

double LFGridView::ratioValue(unsigned long index) const {
  // Indexes start at 1, so the lists are read at index - 1; testing 0 first keeps that subtraction
  // from wrapping around.
  if (index == 0 || index > ratioCount()) return 0;
  double w = 0;
  double h = 0;
  bool turns = true;
  if (extra_.empty()) {
    w = kBuiltIn[index - 1].width;
    h = kBuiltIn[index - 1].height;
  } else {
    const auto& ratio = extra_[index - 1];
    if (ratio == nullptr) return 0;
    w = ratio->lf_aspectWidth();
    h = ratio->lf_aspectHeight();
    turns = ratio->autoAspectRatio();
  }
  // A side of zero or less has no usable ratio; answering 0 makes the callers treat it as free.
  if (!(w > 0) || !(h > 0)) return 0;
  // For an upright picture 3x2 becomes 2x3, so index 2 gives 0.667 instead of 1.5. An extra ratio
  // whose autoAspectRatio is false keeps its sides as given.
  if (turns && !horizontally_) std::swap(w, h);
  return w / h;
}

void LFGridView::setAspectRatioWithoutDelegate(unsigned long index) {
  aspectRatio_ = index <= ratioCount() ? index : 0;
}

void LFGridView::setAspectRatio_animated(unsigned long index, bool animated) {
  setAspectRatioWithoutDelegate(index);
  const double ratio = ratioValue(aspectRatio_);
  if (ratio > 0) {
    // Only the proportion of {ratio, 1} matters. The fit is made inside the current grid, so 1.5
    // in a 300 by 300 grid gives 300 by 200, centred.
    setGridRect_animated(lf::fitRect({ratio, 1}, gridRect_), animated);
  }
  // The delegate hears of the free ratio too, although the rectangle stays unchanged then.
  if (auto listener = delegate.lock()) listener->lf_gridViewDidAspectRatio(*this);
}

std::vector<std::string> LFGridView::aspectRatioDescs() const {
  std::vector<std::string> descs;
  if (extra_.empty()) {
    for (const Ratio& ratio : kBuiltIn) {
      descs.push_back(std::to_string(ratio.width) + "x" + std::to_string(ratio.height));
    }
    return descs;
  }
  for (const auto& ratio : extra_) {
    if (ratio == nullptr) continue;
    descs.push_back(std::to_string(ratio->lf_aspectWidth()) +
                    ratio->lf_aspectDelimiter().value_or("x") +
                    std::to_string(ratio->lf_aspectHeight()));
  }
  return descs;
}

int LFGridView::cornerAt(CGPoint point) const {
  // The order matters: resized derives the left and top sides from these index numbers.
  const std::array<CGPoint, 4> corners{CGPoint{CGRectGetMinX(gridRect_), CGRectGetMinY(gridRect_)},
                                       CGPoint{CGRectGetMaxX(gridRect_), CGRectGetMinY(gridRect_)},
                                       CGPoint{CGRectGetMinX(gridRect_), CGRectGetMaxY(gridRect_)},
                                       CGPoint{CGRectGetMaxX(gridRect_), CGRectGetMaxY(gridRect_)}};
  for (int i = 0; i < 4; ++i) {
    // The reach is a square around the corner, inside and outside the grid: a corner at (100, 100)
    // still takes (130, 70). When the squares overlap on a small grid, the lowest index wins.
    if (std::abs(point.x - corners[i].x) <= kHandleReach &&
        std::abs(point.y - corners[i].y) <= kHandleReach) {
      return i;
    }
  }
  return -1;
}

// The dragged corner follows the finger, the opposite one stays; the result keeps within
// the largest rectangle, above the smallest size, and to the chosen ratio.
CGRect LFGridView::resized(CGPoint point) const {
  // Even corners lie on the left, and the first two lie on top.
  const bool left = corner_ == 0 || corner_ == 2;
  const bool top = corner_ == 0 || corner_ == 1;
  // The fixed corner comes from the rectangle at the start of the drag, so it cannot drift as
  // gridRect_ changes with each move.
  const double fixedX = left ? CGRectGetMaxX(dragStart_) : CGRectGetMinX(dragStart_);
  const double fixedY = top ? CGRectGetMaxY(dragStart_) : CGRectGetMinY(dragStart_);
  const CGRect limit = controlMaxRect_;
  const double x = std::clamp(point.x, CGRectGetMinX(limit), CGRectGetMaxX(limit));
  const double y = std::clamp(point.y, CGRectGetMinY(limit), CGRectGetMaxY(limit));
  // The room is the distance from the fixed corner to the limit on the dragged side, the most that
  // side can grow.
  const double roomW = left ? fixedX - CGRectGetMinX(limit) : CGRectGetMaxX(limit) - fixedX;
  const double roomH = top ? fixedY - CGRectGetMinY(limit) : CGRectGetMaxY(limit) - fixedY;
  // std::clamp needs its lower bound not to exceed the upper one, hence the inner min. With a
  // smallest width of 80 and only 50 of room, the width becomes 50.
  double w = std::clamp(std::abs(x - fixedX), std::min(controlMinSize_.width, roomW), roomW);
  double h = std::clamp(std::abs(y - fixedY), std::min(controlMinSize_.height, roomH), roomH);
  const double ratio = ratioValue(aspectRatio_);
  if (ratio > 0) {
    // With a ratio the width leads and the height follows from it. For ratio 1.5, width 300 and
    // 150 of room in height, 300 / 1.5 = 200 is too high, so the width drops to 225 and the height
    // becomes 150.
    if (w / ratio > roomH) w = roomH * ratio;
    h = w / ratio;
  }
  return {{left ? fixedX - w : fixedX, top ? fixedY - h : fixedY}, {w, h}};
}

Ref<UIView> LFGridView::hitTest_withEvent(CGPoint point, const Ref<UIEvent>& event) {
  if (UIView::hitTest_withEvent(point, event) == nullptr) return nullptr;
  // Touches away from the corners are refused, so they can reach the views behind the grid.
  if (cornerAt(point) < 0) return nullptr;
  return std::static_pointer_cast<UIView>(self());
}

void LFGridView::touchesBegan_withEvent(const UITouchSet& touches, const Ref<UIEvent>&) {
  // Another finger put down during a drag must not change the corner or the saved start.
  if (touches.empty() || dragging_) return;
  Ref<UIView> me = std::static_pointer_cast<UIView>(self());
  corner_ = cornerAt(touches.front()->locationInView(me));
  if (corner_ < 0) return;
  dragging_ = true;
  dragStart_ = gridRect_;
  if (auto listener = delegate.lock()) listener->lf_gridViewDidBeginResizing(*this);
}

void LFGridView::touchesMoved_withEvent(const UITouchSet& touches, const Ref<UIEvent>&) {
  if (touches.empty() || !dragging_) return;
  Ref<UIView> me = std::static_pointer_cast<UIView>(self());
  gridRect_ = resized(touches.front()->locationInView(me));
  setNeedsDisplay();
  // Told after gridRect_ is updated, so the delegate can read the new rectangle from the view it
  // is given.
  if (auto listener = delegate.lock()) listener->lf_gridViewDidResizing(*this);
}

void LFGridView::touchesEnded_withEvent(const UITouchSet&, const Ref<UIEvent>&) {
  endResizing();
}

void LFGridView::touchesCancelled_withEvent(const UITouchSet&, const Ref<UIEvent>&) {
  // A cancelled drag keeps the last rectangle; dragStart_ is not put back.
  endResizing();
}

void LFGridView::endResizing() {
  // Without a drag in progress there is nothing to end, so the delegate gets no end without a
  // begin.
  if (!dragging_) return;
  // Cleared before the delegate is told, so isDragging() is already false inside the callback.
  dragging_ = false;
  corner_ = -1;
  if (auto listener = delegate.lock()) listener->lf_gridViewDidEndResizing(*this);
}

void LFGridView::drawRect(CGRect) {
  CGContextRef c = UIGraphicsGetCurrentContext();
  if (c == nullptr) return;
  const CGRect g = gridRect_;
  if (showsMask_) {
    CGContextSetRGBFillColor(c, 0, 0, 0, 0.5);
    CGContextAddRect(c, bounds());
    CGContextAddRect(c, g);
    // Both rectangles form one path. Under the even-odd rule the area covered twice is left
    // unpainted, which cuts the clear hole for the grid.
    CGContextEOFillPath(c);
  }
  CGContextSetRGBStrokeColor(c, 1, 1, 1, 1);
  CGContextSetLineWidth(c, 1);
  CGContextStrokeRect(c, g);
  CGContextSetRGBStrokeColor(c, 1, 1, 1, 0.5);
  for (int i = 1; i < 3; ++i) {
    // A grid 300 wide starting at x = 0 gets its lines at 100 and 200.
    const double x = g.origin.x + g.size.width * i / 3;
    const double y = g.origin.y + g.size.height * i / 3;
    CGContextMoveToPoint(c, x, CGRectGetMinY(g));
    CGContextAddLineToPoint(c, x, CGRectGetMaxY(g));
    CGContextMoveToPoint(c, CGRectGetMinX(g), y);
    CGContextAddLineToPoint(c, CGRectGetMaxX(g), y);
  }
  CGContextStrokePath(c);
  CGContextSetRGBFillColor(c, 1, 1, 1, 1);
  const double l = kHandleLength;
  const double t = kHandleWidth;
  // The bars lie just outside the grid, so the left and top ones start one thickness before its
  // edge. For a grid from x = 100 to 300, the left bars start at 97, and the right horizontal ones
  // run from 283 to 303, flush with the outer side of the vertical ones.
  const double minX = CGRectGetMinX(g) - t;
  const double minY = CGRectGetMinY(g) - t;
  const double maxX = CGRectGetMaxX(g);
  const double maxY = CGRectGetMaxY(g);
  for (const CGRect& bar :
       {CGRect{{minX, minY}, {l, t}}, CGRect{{minX, minY}, {t, l}},
        CGRect{{maxX + t - l, minY}, {l, t}}, CGRect{{maxX, minY}, {t, l}},
        CGRect{{minX, maxY}, {l, t}}, CGRect{{minX, maxY + t - l}, {t, l}},
        CGRect{{maxX + t - l, maxY}, {l, t}}, CGRect{{maxX, maxY + t - l}, {t, l}}}) {
    CGContextFillRect(c, bar);
  }
}
