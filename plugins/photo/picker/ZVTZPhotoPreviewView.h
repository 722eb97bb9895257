// One zoomable picture of the preview pages: a library asset fetched with network access (its
// download shown on a ring) or a GIF model shown still, then animated. The picture is fitted
// at full width; a taller one scrolls from its top. Deliveries for an asset this view no
// longer shows are dropped. Main thread only.
#pragma once

#include <functional>

#include "platform/photos/PHAsset.h"
#include "platform/photos/PHImageManager.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UIScrollView.h"
#include "platform/uikit/UITapGestureRecognizer.h"
#include "plugins/photo/picker/ZVTZAssetModel.h"
#include "plugins/photo/picker/ZVTZProgressView.h"

class ZVTZPhotoPreviewView : public UIView {
  OBJC_CLASS(ZVTZPhotoPreviewView, UIView);

  static constexpr double kMaximumZoomScale = 2.5;

  Ref<UIView> initWithFrame(CGRect frame) override;
  Ref<ZVTZAssetModel> model() const { return model_; }
  void setModel(const Ref<ZVTZAssetModel>& model);
  Ref<PHAsset> asset() const { return asset_; }
  void setAsset(const Ref<PHAsset>& asset);
  void recoverSubviews();
  void resizeSubviews();
  void layoutSubviews() override;

  Ref<UIView> viewForZoomingInScrollView(const Ref<UIScrollView>& scrollView);
  void scrollViewWillBeginZooming_withView(const Ref<UIScrollView>& scrollView,
                                           const Ref<UIView>& view);
  void scrollViewDidZoom(const Ref<UIScrollView>& scrollView);
  void singleTap(const Ref<UITapGestureRecognizer>& tap);
  void doubleTap(const Ref<UITapGestureRecognizer>& tap);

  Ref<UIScrollView> scrollView() const { return scrollView_; }
  Ref<UIView> imageContainerView() const { return imageContainerView_; }
  Ref<UIImageView> imageView() const { return imageView_; }
  Ref<ZVTZProgressView> progressView() const { return progressView_; }

  PHImageRequestID imageRequestID = 0;
  std::function<void()> singleTapGestureBlock;
  std::function<void(double progress)> imageProgressUpdateBlock;

 private:
  Ref<ZVTZPhotoPreviewView> me();
  void configScrollView();
  void configGestures();
  void showImage(const Ref<UIImage>& image);
  void photoArrived(const Ref<PHAsset>& asset, const Ref<UIImage>& image, bool degraded);
  void progressArrived(const Ref<PHAsset>& asset, double progress);
  void showGif(const Ref<ZVTZAssetModel>& model);

  Ref<ZVTZAssetModel> model_;
  Ref<ZVTZAssetModel> animatedModel_;
  Ref<PHAsset> asset_;
  Ref<UIScrollView> scrollView_;
  Ref<UIView> imageContainerView_;
  Ref<UIImageView> imageView_;
  Ref<ZVTZProgressView> progressView_;
};
