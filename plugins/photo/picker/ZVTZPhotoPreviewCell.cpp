/*
 * Hands one model's picture to a zoomable view that fills the cell. configSubviews builds that
 * view, and the other instance methods use it unchecked, so it has to run first.
 */
#include "plugins/photo/picker/ZVTZPhotoPreviewCell.h"

#include <cmath>

#include "platform/objc/ClassBuilder.h"

OBJC_IMPLEMENT(ZVTZPhotoPreviewCell) {}

namespace {

constexpr double kPanoramaRatio = 1.5;

}  // namespace

double ZVTZPhotoPreviewCell::maximumZoomScaleForPixelSize(double pixelWidth, double pixelHeight) {
  const double ratio = pixelWidth / pixelHeight;
  // A zero height gives infinity or NaN, which these tests send to the plain limit along with
  // negative heights. With the base of 2.5, 3000 by 1000 has ratio 3 and gets 2.5 * 3 / 1.5 = 5.
  if (!(pixelHeight > 0) || !std::isfinite(ratio) || ratio <= kPanoramaRatio) {
    return ZVTZPhotoPreviewView::kMaximumZoomScale;
  }
  return ZVTZPhotoPreviewView::kMaximumZoomScale * ratio / kPanoramaRatio;
}

void ZVTZPhotoPreviewCell::configSubviews() {
  previewView_ = objc_new<ZVTZPhotoPreviewView>();
  previewView_->initWithFrame(CGRectZero);
  // The cell owns the view that stores these blocks, so a strong reference here would be a cycle.
  WeakRef<ZVTZPhotoPreviewCell> weak =
      std::static_pointer_cast<ZVTZPhotoPreviewCell>(shared_from_this());
  previewView_->singleTapGestureBlock = [weak] {
    auto cell = weak.lock();
    if (cell != nullptr && cell->singleTapGestureBlock) cell->singleTapGestureBlock();
  };
  previewView_->imageProgressUpdateBlock = [weak](double progress) {
    auto cell = weak.lock();
    if (cell != nullptr && cell->imageProgressUpdateBlock) cell->imageProgressUpdateBlock(progress);
  };
  addSubview(previewView_);
}

void ZVTZPhotoPreviewCell::setModel(const Ref<ZVTZAssetModel>& model) {
  ZVTZAssetPreviewCell::setModel(model);
  if (model == nullptr) return;
  const auto& asset = model->asset;
  previewView_->scrollView()->setMaximumZoomScale(
      asset != nullptr ? maximumZoomScaleForPixelSize(asset->pixelWidth(), asset->pixelHeight())
                       : ZVTZPhotoPreviewView::kMaximumZoomScale);
  if (model->editedImage != nullptr) {
    // The asset is dropped first, and the view is resized afterwards because a crop may have
    // changed the proportions.
    previewView_->setAsset(nullptr);
    previewView_->imageView()->setImage(model->editedImage);
    previewView_->resizeSubviews();
  } else {
    previewView_->setAsset(asset);
  }
}

void ZVTZPhotoPreviewCell::recoverSubviews() {
  previewView_->recoverSubviews();
}

void ZVTZPhotoPreviewCell::layoutSubviews() {
  ZVTZAssetPreviewCell::layoutSubviews();
  previewView_->setFrame(bounds());
}
