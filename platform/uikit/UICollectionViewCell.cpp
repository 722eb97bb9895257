/*
 * Keeps the content view at the cell's size through creation and resize, and resets the selection
 * and highlight flags between uses.
 */
#include "platform/uikit/UICollectionViewCell.h"

OBJC_IMPLEMENT(UICollectionViewCell) {
  using C = UICollectionViewCell;
  builder.method<&C::reuseIdentifier>("reuseIdentifier")
      .method<&C::contentView>("contentView")
      .method<&C::isSelected>("isSelected")
      .method<&C::setSelected>("setSelected:")
      .method<&C::isHighlighted>("isHighlighted")
      .method<&C::setHighlighted>("setHighlighted:")
      .method<&C::prepareForReuse>("prepareForReuse");
}

Ref<UIView> UICollectionViewCell::initWithFrame(CGRect frame) {
  UIView::initWithFrame(frame);
  // A repeated init keeps the existing content view and whatever was put into it.
  if (contentView_ == nullptr) {
    contentView_ = objc_new<UIView>();
    addSubview(contentView_);
  }
  contentView_->setFrame({CGPointZero, frame.size});
  return std::static_pointer_cast<UIView>(self());
}

void UICollectionViewCell::resize(CGRect frame) {
  setFrame(frame);
  if (contentView_ != nullptr) contentView_->setFrame({CGPointZero, frame.size});
}

void UICollectionViewCell::prepareForReuse() {
  // The fields are written directly, so a subclass's setSelected or setHighlighted override does
  // not run here.
  selected_ = false;
  highlighted_ = false;
}
