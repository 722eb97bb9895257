/*
 * Implements the base layout, which places nothing, and the validity flag that decides when
 * prepareLayout runs. Attaching or invalidating clears the flag, and prepareIfNeeded sets it again
 * while preparing.
 */
#include "platform/uikit/UICollectionViewLayout.h"

#include "platform/uikit/UICollectionView.h"

OBJC_IMPLEMENT(UICollectionViewLayout) {
  using L = UICollectionViewLayout;
  builder.method<&L::collectionView>("collectionView")
      .method<&L::prepareLayout>("prepareLayout")
      .method<&L::collectionViewContentSize>("collectionViewContentSize")
      .method<&L::layoutAttributesForItemAtIndexPath>("layoutAttributesForItemAtIndexPath:")
      .method<&L::invalidateLayout>("invalidateLayout");
}

void UICollectionViewLayout::attach(const Ref<UICollectionView>& view) {
  collectionView_ = view;
  // Anything prepared for an earlier view is stale, so the next prepareIfNeeded prepares again.
  valid_ = false;
}

std::vector<Ref<UICollectionViewLayoutAttributes>>
UICollectionViewLayout::layoutAttributesForElementsInRect(CGRect) const {
  return {};
}

Ref<UICollectionViewLayoutAttributes> UICollectionViewLayout::layoutAttributesForItemAtIndexPath(
    Ref<NSIndexPath>) const {
  return nullptr;
}

void UICollectionViewLayout::prepareIfNeeded() {
  if (valid_) return;
  // Set before the call, so a nested prepareIfNeeded returns at once and an invalidateLayout made
  // during prepareLayout still takes effect afterwards.
  valid_ = true;
  prepareLayout();
}
