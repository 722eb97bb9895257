/*
 * Shows one image over the whole cell, with the image view made in the initialiser and resized on
 * each layout.
 */
#include "plugins/photo/picker/ZVTZAssetCameraCell.h"

#include "platform/objc/ClassBuilder.h"

OBJC_IMPLEMENT(ZVTZAssetCameraCell) {}

Ref<UIView> ZVTZAssetCameraCell::initWithFrame(CGRect frame) {
  UICollectionViewCell::initWithFrame(frame);
  setBackgroundColor(UIColor::whiteColor());
  setClipsToBounds(true);
  imageView = objc_new<UIImageView>();
  imageView->setBackgroundColor(UIColor::colorWithWhite_alpha(1, 0.5));
  imageView->setContentMode(UIViewContentModeScaleAspectFill);
  addSubview(imageView);
  return std::static_pointer_cast<UIView>(shared_from_this());
}

void ZVTZAssetCameraCell::layoutSubviews() {
  UICollectionViewCell::layoutSubviews();
  // Uses the image view without a null test, so initWithFrame must have run before the first
  // layout.
  imageView->setFrame(bounds());
}
