// The crop grid: the crop rectangle with a dimming mask around it, thirds lines and four
// corner handles that a finger drags to resize it, within the largest rectangle and not
// below the smallest size, keeping the chosen ratio. Ratio 0 is free; 1... are the built-in
// ratios, or the extra ones in list order when an extra list is set. Main thread only.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/uikit/UIView.h"
#include "plugins/photo/editor/kit/LFExtraAspectRatio.h"
#include "plugins/photo/editor/kit/LFGridViewDelegate.h"

class LFGridView : public UIView {
  OBJC_CLASS(LFGridView, UIView);

  using ExtraList = std::vector<std::shared_ptr<LFExtraAspectRatio>>;

  Ref<UIView> initWithFrame(CGRect frame) override;

  std::weak_ptr<LFGridViewDelegate> delegate;

  CGRect gridRect() const { return gridRect_; }
  void setGridRect(CGRect rect) { setGridRect_maskLayer_animated(rect, false, false); }
  void setGridRect_animated(CGRect rect, bool animated) {
    setGridRect_maskLayer_animated(rect, false, animated);
  }
  // `mask` shows the dimming mask again with the new rectangle.
  void setGridRect_maskLayer_animated(CGRect rect, bool mask, bool animated);
  bool showsMaskLayer() const { return showsMask_; }
  void setShowMaskLayer(bool show);

  CGSize controlSize() const { return controlSize_; }
  void setControlSize(CGSize size) { controlSize_ = size; }
  CGSize controlMinSize() const { return controlMinSize_; }
  void setControlMinSize(CGSize size) { controlMinSize_ = size; }
  CGRect controlMaxRect() const { return controlMaxRect_; }
  void setControlMaxRect(CGRect rect) { controlMaxRect_ = rect; }
  // The picture is wider than high: the ratios lie horizontally.
  bool aspectRatioHorizontally() const { return horizontally_; }
  void setAspectRatioHorizontally(bool value) { horizontally_ = value; }
  long angle() const { return angle_; }
  void setAngle(long angle) { angle_ = angle; }
  bool isDragging() const { return dragging_; }

  const ExtraList& extraAspectRatioList() const { return extra_; }
  void setExtraAspectRatioList(ExtraList list) { extra_ = std::move(list); }
  unsigned long aspectRatio() const { return aspectRatio_; }
  // Fits the grid to the ratio and tells the delegate; an index past the list is free.
  void setAspectRatio_animated(unsigned long index, bool animated);
  // Only records the index.
  void setAspectRatioWithoutDelegate(unsigned long index);
  // "%d%@%d" labels of the ratios, index 1 first.
  std::vector<std::string> aspectRatioDescs() const;
  // Width over height of a ratio index; 0 for the free ratio.
  double ratioValue(unsigned long index) const;

  Ref<UIView> hitTest_withEvent(CGPoint point, const Ref<UIEvent>& event) override;
  void touchesBegan_withEvent(const UITouchSet& touches, const Ref<UIEvent>& event) override;
  void touchesMoved_withEvent(const UITouchSet& touches, const Ref<UIEvent>& event) override;
  void touchesEnded_withEvent(const UITouchSet& touches, const Ref<UIEvent>& event) override;
  void touchesCancelled_withEvent(const UITouchSet& touches, const Ref<UIEvent>& event) override;
  void drawRect(CGRect rect) override;

 private:
  // Corner under the point: 0 top-left, 1 top-right, 2 bottom-left, 3 bottom-right; -1 none.
  int cornerAt(CGPoint point) const;
  CGRect resized(CGPoint point) const;
  void endResizing();
  unsigned long ratioCount() const;

  CGRect gridRect_{};
  bool showsMask_ = true;
  CGSize controlSize_{};
  CGSize controlMinSize_{};
  CGRect controlMaxRect_{};
  bool horizontally_ = true;
  long angle_ = 0;
  bool dragging_ = false;
  int corner_ = -1;
  CGRect dragStart_{};
  ExtraList extra_;
  unsigned long aspectRatio_ = 0;
};
