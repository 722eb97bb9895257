#pragma once

#include "platform/uikit/UILabel.h"

// The reusable view a danmaku view shows one comment in: a text label (drawn as plain text)
// and the order it is drawn in among its siblings, higher on top.
class DanmakuCell : public UIView {
  OBJC_CLASS(DanmakuCell, UIView);

  Ref<UIView> initWithFrame(CGRect frame) override;
  Ref<UILabel> textLabel() const { return textLabel_; }
  long zIndex() const { return zIndex_; }
  void setZIndex(long index) { zIndex_ = index; }
  virtual void prepareForReuse();
  void layoutSubviews() override;

 private:
  Ref<UILabel> textLabel_;
  long zIndex_ = 0;
};
