#include "plugins/photo/picker/ZVTZCollectionView.h"

#include "platform/objc/ClassBuilder.h"

OBJC_IMPLEMENT(ZVTZCollectionView) {
  builder.method<&ZVTZCollectionView::touchesShouldCancelInContentView>(
      "touchesShouldCancelInContentView:");
}

// A control answers YES here, and the scroll view's own answer for any other view is YES too.
bool ZVTZCollectionView::touchesShouldCancelInContentView(const Ref<UIView>&) const {
  return true;
}
