/*
 * Keeps a row of titled segments, each paired with a label, in one vector whose order is the order
 * on screen. Edits to that vector also shift the selected index, so it keeps naming the same
 * segment, and ask for layout. One frame calculation serves both layout and hit testing, so a tap
 * lands on the segment drawn under it. Getters and setters given an index outside the row return a
 * neutral value or do nothing.
 */
#include "platform/uikit/UISegmentedControl.h"

#include <algorithm>
#include <cmath>

#include "platform/uikit/UITouch.h"

OBJC_IMPLEMENT(UISegmentedControl) {
  using S = UISegmentedControl;
  // Each string is the selector under which scripts reach the method, so renaming one breaks its
  // callers without a compile error.
  builder.scriptVisible()
      .scriptMethod<&S::initWithItems>("initWithItems:")
      .scriptMethod<&S::numberOfSegments>("numberOfSegments")
      .scriptMethod<&S::insertSegmentWithTitle_atIndex_animated>(
          "insertSegmentWithTitle:atIndex:animated:")
      .scriptMethod<&S::removeSegmentAtIndex_animated>("removeSegmentAtIndex:animated:")
      .scriptMethod<&S::removeAllSegments>("removeAllSegments")
      .scriptMethod<&S::titleForSegmentAtIndex>("titleForSegmentAtIndex:")
      .scriptMethod<&S::setTitle_forSegmentAtIndex>("setTitle:forSegmentAtIndex:")
      .scriptMethod<&S::isEnabledForSegmentAtIndex>("isEnabledForSegmentAtIndex:")
      .scriptMethod<&S::setEnabled_forSegmentAtIndex>("setEnabled:forSegmentAtIndex:")
      .scriptMethod<&S::widthForSegmentAtIndex>("widthForSegmentAtIndex:")
      .scriptMethod<&S::setWidth_forSegmentAtIndex>("setWidth:forSegmentAtIndex:")
      .scriptMethod<&S::selectedSegmentIndex>("selectedSegmentIndex")
      .scriptMethod<&S::setSelectedSegmentIndex>("setSelectedSegmentIndex:")
      .scriptMethod<&S::isMomentary>("isMomentary")
      .scriptMethod<&S::setMomentary>("setMomentary:");
}

namespace {
// The device's control height, and the width a segment takes from items alone.
constexpr double kHeight = 32;
// Used only for the initial frame; later layout divides whatever width the bounds have.
constexpr double kSegmentWidth = 60;
}  // namespace

// Null items leave an empty control of zero width.
Ref<UISegmentedControl> UISegmentedControl::initWithItems(Ref<NSArray> items) {
  initWithFrame(CGRectZero);
  if (items != nullptr) {
    for (const Ref<NSObject>& item : items->objects()) {
      // The count is read afresh for each item, so every title is appended and the array's order
      // is kept.
      insertSegmentWithTitle_atIndex_animated(NSString::textOf(item.get()), numberOfSegments(),
                                              false);
    }
  }
  // Must follow the loop, because the width depends on the final count: three items give 180 by
  // 32.
  setFrame({CGPointZero, {kSegmentWidth * static_cast<double>(numberOfSegments()), kHeight}});
  return std::static_pointer_cast<UISegmentedControl>(self());
}

void UISegmentedControl::insertSegmentWithTitle_atIndex_animated(std::string title, long index,
                                                                 bool) {
  // Clamping keeps the iterator arithmetic below in range; an empty row turns any index into 0.
  index = std::clamp(index, 0L, numberOfSegments());
  Segment segment{std::move(title), true, 0, objc_new<UILabel>()};
  segment.label->setText(segment.title);
  segment.label->setTextAlignment(NSTextAlignmentCenter);
  // The label has to be handed to the view before the segment is moved into the vector, which
  // empties the local copy.
  addSubview(segment.label);
  segments_.insert(segments_.begin() + index, std::move(segment));
  // With segment 1 selected, inserting at 0 or 1 makes the selection 2, while inserting at 2
  // leaves it at 1.
  if (selected_ != UISegmentedControlNoSegment && selected_ >= index) ++selected_;
  setNeedsLayout();
}

void UISegmentedControl::removeSegmentAtIndex_animated(long index, bool) {
  if (!exists(index)) return;
  // The view tree holds the label separately from the vector, so it is detached while the index
  // still names this segment.
  segments_[static_cast<std::size_t>(index)].label->removeFromSuperview();
  segments_.erase(segments_.begin() + index);
  if (selected_ == index) selected_ = UISegmentedControlNoSegment;
  // With segment 2 selected, removing 0 makes it 1, removing 2 clears it, and removing 3 changes
  // nothing. A selection just cleared is -1, which can't exceed a valid index, so it isn't lowered
  // again.
  if (selected_ > index) --selected_;
  setNeedsLayout();
}

// Going through single removal detaches every label and ends with no selection.
void UISegmentedControl::removeAllSegments() {
  while (numberOfSegments() > 0) removeSegmentAtIndex_animated(0, false);
}

std::string UISegmentedControl::titleForSegmentAtIndex(long index) const {
  return exists(index) ? segments_[static_cast<std::size_t>(index)].title : "";
}

void UISegmentedControl::setTitle_forSegmentAtIndex(std::string title, long index) {
  if (!exists(index)) return;
  Segment& segment = segments_[static_cast<std::size_t>(index)];
  segment.title = std::move(title);
  segment.label->setText(segment.title);
}

bool UISegmentedControl::isEnabledForSegmentAtIndex(long index) const {
  return exists(index) && segments_[static_cast<std::size_t>(index)].enabled;
}

// Blocks taps only: a selected segment stays selected when disabled, and code may still select a
// disabled one.
void UISegmentedControl::setEnabled_forSegmentAtIndex(bool enabled, long index) {
  if (!exists(index)) return;
  segments_[static_cast<std::size_t>(index)].enabled = enabled;
  segments_[static_cast<std::size_t>(index)].label->setEnabled(enabled);
}

double UISegmentedControl::widthForSegmentAtIndex(long index) const {
  return exists(index) ? segments_[static_cast<std::size_t>(index)].width : 0;
}

void UISegmentedControl::setWidth_forSegmentAtIndex(double width, long index) {
  // A refused width leaves the old one in place, so stored widths are zero or positive, as the
  // frame calculation expects.
  if (!exists(index) || !std::isfinite(width) || width < 0) return;
  segments_[static_cast<std::size_t>(index)].width = width;
  setNeedsLayout();
}

void UISegmentedControl::setSelectedSegmentIndex(long index) {
  if (index == UISegmentedControlNoSegment || exists(index)) selected_ = index;
}

long UISegmentedControl::segmentAtPoint(CGPoint point) const {
  const std::vector<CGRect> frames = segmentFrames();
  for (std::size_t i = 0; i < frames.size(); ++i) {
    if (CGRectContainsPoint(frames[i], point)) return static_cast<long>(i);
  }
  return UISegmentedControlNoSegment;
}

void UISegmentedControl::layoutSubviews() {
  UIControl::layoutSubviews();
  const std::vector<CGRect> frames = segmentFrames();
  for (std::size_t i = 0; i < frames.size(); ++i) segments_[i].label->setFrame(frames[i]);
}

void UISegmentedControl::endTrackingWithTouch_withEvent(const Ref<UITouch>& touch,
                                                        const Ref<UIEvent>& event) {
  UIControl::endTrackingWithTouch_withEvent(touch, event);
  if (touch == nullptr || !isTouchInside()) return;
  const long index =
      segmentAtPoint(touch->locationInView(std::static_pointer_cast<UIView>(self())));
  // Also covers a touch that hit no segment, since -1 doesn't exist and so counts as not enabled.
  if (!isEnabledForSegmentAtIndex(index)) return;
  if (!momentary_ && index == selected_) return;
  // Stored before the event goes out, so a handler reading the selection sees the new state.
  selected_ = momentary_ ? UISegmentedControlNoSegment : index;
  sendActionsForControlEvents(UIControlEventValueChanged);
}

// Segments with a width keep it; the others share what is left equally.
std::vector<CGRect> UISegmentedControl::segmentFrames() const {
  const CGRect box = bounds();
  double fixed = 0;
  long shared = 0;
  for (const Segment& segment : segments_) {
    fixed += segment.width;
    if (segment.width == 0) ++shared;
  }
  // In a 300-point box with widths 0, 100 and 0, the two unsized segments get (300 - 100) / 2 =
  // 100 each. When the fixed widths exceed the box, the share is 0 rather than negative and the
  // row runs past the edge.
  const double share =
      shared > 0 ? std::max(0.0, box.size.width - fixed) / static_cast<double>(shared) : 0;
  std::vector<CGRect> frames;
  double x = box.origin.x;
  for (const Segment& segment : segments_) {
    const double width = segment.width > 0 ? segment.width : share;
    frames.push_back({{x, box.origin.y}, {width, box.size.height}});
    x += width;
  }
  return frames;
}
