/*
 * Shows a 24-point add icon in the middle of a grid cell; the image view is made on first use and
 * then kept.
 */
#include "plugins/photo/picker/ZVTZAddCollectionViewCell.h"

#include "platform/objc/ClassBuilder.h"
#include "plugins/photo/picker/ZVTZImagePickerResources.h"

OBJC_IMPLEMENT(ZVTZAddCollectionViewCell) {}

Ref<UIImageView> ZVTZAddCollectionViewCell::imageView() {
  if (imageView_ != nullptr) return imageView_;
  imageView_ = objc_new<UIImageView>();
  imageView_->setImage(ZVTZImagePickerResources::imageNamedFromMyBundle("limit_add_icon"));
  contentView()->addSubview(imageView_);
  return imageView_;
}

void ZVTZAddCollectionViewCell::layoutSubviews() {
  UICollectionViewCell::layoutSubviews();
  const CGRect content = contentView()->bounds();
  // In a cell 100 points wide the icon starts at (100 - 24) / 2 = 38.
  imageView()->setFrame(
      {{(content.size.width - 24) / 2, (content.size.height - 24) / 2}, {24, 24}});
}
