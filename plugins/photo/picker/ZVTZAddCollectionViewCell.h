// The grid's last cell under limited access: a plus sign that opens the limited-library
// sheet. Main thread only.
#pragma once

#include "platform/uikit/UICollectionViewCell.h"
#include "platform/uikit/UIImageView.h"

class ZVTZAddCollectionViewCell : public UICollectionViewCell {
  OBJC_CLASS(ZVTZAddCollectionViewCell, UICollectionViewCell);

  void layoutSubviews() override;
  Ref<UIImageView> imageView();

 private:
  Ref<UIImageView> imageView_;
};
