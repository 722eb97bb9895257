/*
 * Sets up what preview pages share: a black background, the kind's own subviews and the scroll
 * notice. configSubviews is virtual and runs inside initWithFrame, so an override must not count
 * on a model yet.
 */
#include "plugins/photo/picker/ZVTZAssetPreviewCell.h"

#include "platform/foundation/NSNotificationCenter.h"
#include "platform/objc/ClassBuilder.h"

OBJC_IMPLEMENT(ZVTZAssetPreviewCell) {}

Ref<UIView> ZVTZAssetPreviewCell::initWithFrame(CGRect frame) {
  UICollectionViewCell::initWithFrame(frame);
  setBackgroundColor(UIColor::blackColor());
  configSubviews();
  // A weak reference keeps the registered block from holding the cell alive.
  WeakRef<ZVTZAssetPreviewCell> weak =
      std::static_pointer_cast<ZVTZAssetPreviewCell>(shared_from_this());
  NSNotificationCenter::defaultCenter().addObserver(shared_from_this(), kDidScrollNotification,
                                                    nullptr, [weak](const auto&) {
                                                      if (auto cell = weak.lock())
                                                        cell->photoPreviewCollectionViewDidScroll();
                                                    });
  return std::static_pointer_cast<UIView>(shared_from_this());
}
