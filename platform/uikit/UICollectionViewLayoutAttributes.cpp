/*
 * Registers the layout attributes class under its Objective-C selectors and builds instances, each
 * tied to an index path and starting with a zero frame.
 */
#include "platform/uikit/UICollectionViewLayoutAttributes.h"

OBJC_IMPLEMENT(UICollectionViewLayoutAttributes) {
  using A = UICollectionViewLayoutAttributes;
  builder
      .classMethod<&A::layoutAttributesForCellWithIndexPath>(
          "layoutAttributesForCellWithIndexPath:")
      .method<&A::indexPath>("indexPath")
      .method<&A::frame>("frame")
      .method<&A::setFrame>("setFrame:")
      .method<&A::size>("size")
      .method<&A::center>("center");
}

Ref<UICollectionViewLayoutAttributes>
UICollectionViewLayoutAttributes::layoutAttributesForCellWithIndexPath(Ref<NSIndexPath> path) {
  auto attributes = objc_new<UICollectionViewLayoutAttributes>();
  // A null path becomes item 0 of section 0, so attributes built here hold a path.
  attributes->indexPath_ = path != nullptr ? path : NSIndexPath::indexPathForItem_inSection(0, 0);
  return attributes;
}
