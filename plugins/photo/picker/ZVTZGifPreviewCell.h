// A GIF page: the preview view shows the still picture, then the animation from the full data.
#pragma once

#include "plugins/photo/picker/ZVTZAssetPreviewCell.h"
#include "plugins/photo/picker/ZVTZPhotoPreviewView.h"

class ZVTZGifPreviewCell : public ZVTZAssetPreviewCell {
  OBJC_CLASS(ZVTZGifPreviewCell, ZVTZAssetPreviewCell);

  void configSubviews() override;
  void configPreviewView();
  void setModel(const Ref<ZVTZAssetModel>& model) override;
  void signleTapAction();
  void layoutSubviews() override;

  Ref<ZVTZPhotoPreviewView> previewView() const { return previewView_; }

 private:
  Ref<ZVTZPhotoPreviewView> previewView_;
};
