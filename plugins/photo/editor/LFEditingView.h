// The picture area of the image editor. Outside clipping it shows the whole picture fitted to
// the screen (a long picture at full width from its top) and zooms it up to 2.5 times; in
// clipping it shows the crop grid over the crop scroll view, keeps both in step while the
// user drags, pinches or resizes the grid, and keeps the insets, the smallest crop size and
// the largest crop rectangle. It renders the finished picture, keeps the crop state as edit
// data, and in crop mode shows the crop's size in pixels and turns the picture itself.
// Main thread only, except the rendering's picture work.
#pragma once

#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "platform/uikit/UILabel.h"
#include "plugins/photo/editor/LFClippingView.h"
#include "plugins/photo/editor/LFEditingViewDelegate.h"
#include "plugins/photo/editor/kit/LFCancelBlock.h"
#include "plugins/photo/editor/kit/LFGridView.h"

class LFPhotoEditingController;

class LFEditingView : public UIScrollView,
                      public LFClippingViewDelegate,
                      public LFGridViewDelegate {
  OBJC_CLASS(LFEditingView, UIScrollView);
  using Json = nlohmann::ordered_json;

  // Crop gestures in progress (`editedOperation`).
  static constexpr unsigned kDragging = 1;
  static constexpr unsigned kZooming = 2;
  static constexpr unsigned kResizing = 4;

  Ref<UIView> initWithFrame(CGRect frame) override;

  std::weak_ptr<LFEditingViewDelegate> clippingDelegate;

  Ref<UIImage> image() const { return image_; }
  void setImage(Ref<UIImage> image) { setImage_durations(std::move(image), {}); }
  void setImage_durations(Ref<UIImage> image, std::vector<double> durations);

  bool isClipping() const { return clipping_; }
  void setClipping(bool clipping) { setClipping_animated(clipping, false); }
  void setClipping_animated(bool clipping, bool animated);
  // Leaves clipping and undoes the crop changes made since the crop rectangle was last set.
  void cancelClipping(bool animated);
  void reset();
  bool canReset() const;
  void rotate();

  bool fixedAspectRatio() const { return fixedAspectRatio_; }
  void setFixedAspectRatio(bool fixed) { fixedAspectRatio_ = fixed; }
  unsigned long defaultAspectRatioIndex() const { return defaultAspectRatioIndex_; }
  void setDefaultAspectRatioIndex(unsigned long index);
  void setAspectRatioIndex(unsigned long index);
  unsigned long aspectRatioIndex() const;
  // Nothing while the ratio is fixed.
  std::optional<std::vector<std::string>> aspectRatioDescs() const;
  const LFGridView::ExtraList& extraAspectRatioList() const;
  void setExtraAspectRatioList(LFGridView::ExtraList list);

  CGRect clippingRect() const { return clippingRect_; }
  void setClippingRect(CGRect rect);
  CGSize clippingMinSize() const { return clippingMinSize_; }
  void setClippingMinSize(CGSize size);
  CGRect clippingMaxRect() const { return clippingMaxRect_; }
  void setClippingMaxRect(CGRect rect);
  UIEdgeInsets refer_clippingInsets() const;
  CGRect refer_clippingRect() const;

  Json photoEditData() const;
  void setPhotoEditData(const Json& data);

  // Renders the finished picture: crop, turn and the edit layers merged. The completion runs
  // on the main queue; the picture work runs on a global queue.
  void createEditImage(std::function<void(Ref<UIImage>)> completion);

  std::shared_ptr<LFPhotoEditingController> controller() const { return controller_.lock(); }
  void setController(const std::shared_ptr<LFPhotoEditingController>& controller) {
    controller_ = controller;
  }

  void updateImagePixelText();
  void resetContentSize();
  void fixedLongImage();
  void setSubViewData();

  Ref<LFClippingView> clippingView() const { return clippingView_; }
  Ref<LFGridView> gridView() const { return gridView_; }
  Ref<UIView> clipZoomView() const { return clipZoomView_; }
  Ref<UILabel> imagePixel() const { return imagePixel_; }
  unsigned editedOperation() const { return editedOperation_; }
  double defaultMaximumZoomScale() const { return defaultMaximumZoomScale_; }
  CGSize referenceSize() const { return referenceSize_; }
  UIEdgeInsets extraSafeAreaInsets() const { return extraSafeAreaInsets_; }

  Ref<UIView> hitTest_withEvent(CGPoint point, const Ref<UIEvent>& event) override;

  // Outer scroll-view delegate (this view is its own).
  Ref<UIView> viewForZoomingInScrollView(const Ref<UIScrollView>& scrollView);
  void scrollViewDidZoom(const Ref<UIScrollView>& scrollView);
  void scrollViewDidEndZooming_withView_atScale(const Ref<UIScrollView>& scrollView,
                                                const Ref<UIView>& view, double scale);

  // Crop scroll view events.
  std::function<void(CGRect)> lf_clippingViewWillBeginZooming(LFClippingView&) override;
  void lf_clippingViewDidZoom(LFClippingView&) override;
  void lf_clippingViewDidEndZooming(LFClippingView&) override;
  void lf_clippingViewWillBeginDragging(LFClippingView&) override;
  void lf_clippingViewDidEndDecelerating(LFClippingView&) override;
  bool zv_rotate_angle(LFClippingView&, long angle) override;

  // Crop grid events.
  void lf_gridViewDidBeginResizing(LFGridView&) override;
  void lf_gridViewDidResizing(LFGridView&) override;
  void lf_gridViewDidEndResizing(LFGridView&) override;
  void lf_gridViewDidAspectRatio(LFGridView&) override;

 private:
  std::shared_ptr<LFEditingViewDelegate> editDelegate() const { return clippingDelegate.lock(); }
  void beginGesture(unsigned bit);
  void scheduleSettle();
  void cancelSettle();
  void supplementHandle();
  void applyRatioStep();
  void cancel();
  void recomputeOuterMaximumZoom();
  void centreLabel();
  CGRect boundsRect() const { return {CGPointZero, bounds().size}; }
  void showGridAndLabel(double alpha);
  void finishLeaving(bool animated, const std::function<void()>& change);

  bool clipping_ = false;
  bool fixedAspectRatio_ = false;
  Ref<UIImage> image_;
  std::weak_ptr<LFPhotoEditingController> controller_;
  Ref<LFClippingView> clippingView_;
  unsigned long defaultAspectRatioIndex_ = 0;
  Ref<LFGridView> gridView_;
  Ref<UIView> clipZoomView_;
  Ref<UILabel> imagePixel_;
  double editToolbarDefaultHeight_ = 44;
  LFCancelBlock maskViewBlock_;
  unsigned editedOperation_ = 0;
  double defaultMaximumZoomScale_ = 2.5;
  long onceDefaultAspectRatioIndex_ = 0;
  unsigned long old_aspectRatio_ = 0;
  CGSize clippingMinSize_{};
  CGSize referenceSize_{};
  CGSize imageSize_{};
  CGRect clippingMaxRect_{};
  CGRect clippingRect_{};
  UIEdgeInsets extraSafeAreaInsets_{};
};
