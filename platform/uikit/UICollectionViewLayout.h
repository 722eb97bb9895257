#pragma once

#include <vector>

#include "platform/uikit/UICollectionViewLayoutAttributes.h"

class UICollectionView;

// Decides where the items of a collection view go. The collection view calls prepareLayout
// whenever the layout was invalidated (new data, new size) before asking anything else.
// Subclasses override the four questions; this base lays out nothing.
class UICollectionViewLayout : public NSObject {
  OBJC_CLASS(UICollectionViewLayout, NSObject);

  Ref<UICollectionView> collectionView() const { return collectionView_.lock(); }
  // Set by the collection view that uses the layout.
  void attach(const Ref<UICollectionView>& view);

  virtual void prepareLayout() {}
  virtual CGSize collectionViewContentSize() const { return CGSizeZero; }
  // The items whose frames meet `rect`, in index path order.
  virtual std::vector<Ref<UICollectionViewLayoutAttributes>> layoutAttributesForElementsInRect(
      CGRect rect) const;
  virtual Ref<UICollectionViewLayoutAttributes> layoutAttributesForItemAtIndexPath(
      Ref<NSIndexPath> path) const;
  void invalidateLayout() { valid_ = false; }
  bool isValid() const { return valid_; }
  // Runs prepareLayout when invalid.
  void prepareIfNeeded();

 private:
  WeakRef<UICollectionView> collectionView_;
  bool valid_ = false;
};
