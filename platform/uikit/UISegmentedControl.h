#pragma once

#include <string>
#include <vector>

#include "platform/foundation/NSArray.h"
#include "platform/uikit/UIControl.h"
#include "platform/uikit/UILabel.h"

inline constexpr long UISegmentedControlNoSegment = -1;

// A row of titled segments of equal width (unless given one), at most one selected. A tap that
// ends on an enabled segment selects it and sends the value-changed event (a momentary control
// selects nothing and still sends it); selecting in code sends nothing. Each segment shows its
// title in a label. Main thread only.
class UISegmentedControl : public UIControl {
  OBJC_CLASS(UISegmentedControl, UIControl);

  // The items' texts; anything else in the array becomes an empty title.
  virtual Ref<UISegmentedControl> initWithItems(Ref<NSArray> items);

  long numberOfSegments() const { return static_cast<long>(segments_.size()); }
  // Past the end appends; before the start inserts first.
  void insertSegmentWithTitle_atIndex_animated(std::string title, long index, bool animated);
  void removeSegmentAtIndex_animated(long index, bool animated);
  void removeAllSegments();
  // "" for a segment that does not exist.
  std::string titleForSegmentAtIndex(long index) const;
  void setTitle_forSegmentAtIndex(std::string title, long index);
  bool isEnabledForSegmentAtIndex(long index) const;
  void setEnabled_forSegmentAtIndex(bool enabled, long index);
  // 0 lets the segment share the width left by the others.
  double widthForSegmentAtIndex(long index) const;
  void setWidth_forSegmentAtIndex(double width, long index);

  // UISegmentedControlNoSegment or an existing segment; anything else is refused.
  long selectedSegmentIndex() const { return selected_; }
  void setSelectedSegmentIndex(long index);
  bool isMomentary() const { return momentary_; }
  void setMomentary(bool momentary) { momentary_ = momentary; }
  // The segment under a point of this view, or UISegmentedControlNoSegment.
  long segmentAtPoint(CGPoint point) const;

  void layoutSubviews() override;
  void endTrackingWithTouch_withEvent(const Ref<UITouch>& touch,
                                      const Ref<UIEvent>& event) override;

 private:
  struct Segment {
    std::string title;
    bool enabled = true;
    double width = 0;
    Ref<UILabel> label;
  };

  bool exists(long index) const { return index >= 0 && index < numberOfSegments(); }
  std::vector<CGRect> segmentFrames() const;

  std::vector<Segment> segments_;
  long selected_ = UISegmentedControlNoSegment;
  bool momentary_ = false;
};
