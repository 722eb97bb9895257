/*
 * Carries one item's index path and frame from a layout to whoever asks for them; size and centre
 * are computed from the frame.
 */
#pragma once

#include "platform/uikit/NSIndexPath.h"
#include "platform/uikit/UIKitTypes.h"

// Where a layout puts one item of a collection view.
class UICollectionViewLayoutAttributes : public NSObject {
  OBJC_CLASS(UICollectionViewLayoutAttributes, NSObject);

  static Ref<UICollectionViewLayoutAttributes> layoutAttributesForCellWithIndexPath(
      Ref<NSIndexPath> path);

  Ref<NSIndexPath> indexPath() const { return indexPath_; }
  CGRect frame() const { return frame_; }
  void setFrame(CGRect frame) { frame_ = frame; }
  CGSize size() const { return frame_.size; }
  // A frame at (10, 20) sized 40 by 60 gives (30, 50).
  CGPoint center() const { return {CGRectGetMidX(frame_), CGRectGetMidY(frame_)}; }

 private:
  Ref<NSIndexPath> indexPath_;
  CGRect frame_{};
};
