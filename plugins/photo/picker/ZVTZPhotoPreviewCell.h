// A photo page: the zoomable preview view filling the cell. An edited picture shows at once with
// no library request; otherwise the model's asset is fetched. A wide panorama may be zoomed
// further, so that its height can fill the screen.
#pragma once

#include "plugins/photo/picker/ZVTZAssetPreviewCell.h"
#include "plugins/photo/picker/ZVTZPhotoPreviewView.h"

class ZVTZPhotoPreviewCell : public ZVTZAssetPreviewCell {
  OBJC_CLASS(ZVTZPhotoPreviewCell, ZVTZAssetPreviewCell);

  // 2.5, grown by ratio / 1.5 for pictures wider than 1.5 times their height.
  static double maximumZoomScaleForPixelSize(double pixelWidth, double pixelHeight);

  void configSubviews() override;
  void setModel(const Ref<ZVTZAssetModel>& model) override;
  void recoverSubviews();
  void layoutSubviews() override;

  Ref<ZVTZPhotoPreviewView> previewView() const { return previewView_; }
  std::function<void(double progress)> imageProgressUpdateBlock;

 private:
  Ref<ZVTZPhotoPreviewView> previewView_;
};
