/*
 * Wraps one preview view as a page, handing it each model and the cell's bounds, and passing its
 * taps up to the page's own block. configSubviews must run before setModel or layoutSubviews, as
 * both use the view unchecked.
 */
#include "plugins/photo/picker/ZVTZGifPreviewCell.h"

#include "platform/objc/ClassBuilder.h"

OBJC_IMPLEMENT(ZVTZGifPreviewCell) {}

void ZVTZGifPreviewCell::configSubviews() {
  configPreviewView();
}

void ZVTZGifPreviewCell::configPreviewView() {
  previewView_ = objc_new<ZVTZPhotoPreviewView>();
  previewView_->initWithFrame(CGRectZero);
  // Weak, because the cell owns the view that stores this block.
  WeakRef<ZVTZGifPreviewCell> weak =
      std::static_pointer_cast<ZVTZGifPreviewCell>(shared_from_this());
  previewView_->singleTapGestureBlock = [weak] {
    if (auto cell = weak.lock()) cell->signleTapAction();
  };
  addSubview(previewView_);
}

void ZVTZGifPreviewCell::setModel(const Ref<ZVTZAssetModel>& model) {
  ZVTZAssetPreviewCell::setModel(model);
  previewView_->setModel(model);
}

void ZVTZGifPreviewCell::signleTapAction() {
  if (singleTapGestureBlock) singleTapGestureBlock();
}

void ZVTZGifPreviewCell::layoutSubviews() {
  ZVTZAssetPreviewCell::layoutSubviews();
  previewView_->setFrame(bounds());
}
