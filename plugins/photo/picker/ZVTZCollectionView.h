#pragma once

#include "platform/uikit/UICollectionView.h"

// The grid's collection view: a drag that starts on a control (a select mark) still scrolls.
class ZVTZCollectionView : public UICollectionView {
  OBJC_CLASS(ZVTZCollectionView, UICollectionView);

  bool touchesShouldCancelInContentView(const Ref<UIView>& view) const;
};
