/*
 * Keeps a label stretched over the whole cell, and clears the text and drawing order of the last
 * comment before the cell shows another.
 */
#include "platform/uikit/DanmakuCell.h"

#include "platform/objc/ClassBuilder.h"

OBJC_IMPLEMENT(DanmakuCell) {}

Ref<UIView> DanmakuCell::initWithFrame(CGRect frame) {
  UIView::initWithFrame(frame);
  textLabel_ = objc_new<UILabel>();
  textLabel_->initWithFrame({{0, 0}, frame.size});
  addSubview(textLabel_);
  return std::static_pointer_cast<UIView>(shared_from_this());
}

void DanmakuCell::prepareForReuse() {
  zIndex_ = 0;
  textLabel_->setText("");
}

void DanmakuCell::layoutSubviews() {
  textLabel_->setFrame({{0, 0}, bounds().size});
}
