// The grid's camera cell: the picker's take-picture image over the whole cell; the grid page
// sets its image and colours. Main thread only.
#pragma once

#include "platform/uikit/UICollectionViewCell.h"
#include "platform/uikit/UIImageView.h"

class ZVTZAssetCameraCell : public UICollectionViewCell {
  OBJC_CLASS(ZVTZAssetCameraCell, UICollectionViewCell);

  Ref<UIView> initWithFrame(CGRect frame) override;
  void layoutSubviews() override;

  Ref<UIImageView> imageView;
};
