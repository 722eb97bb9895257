// The crop scroll view: its frame is the crop rectangle on screen, and the picture inside is
// zoomed and scrolled so that what lies under the frame is the crop. Zoom limits, fitting to
// a new crop rectangle, quarter turns, cancel and reset with the state they restore, and the
// crop state as edit data. Rectangles passed in are in the superview's coordinates. In crop
// mode a quarter turn goes to the delegate, which turns the picture itself. Main thread only.
#pragma once

#include <functional>
#include <nlohmann/json.hpp>
#include <vector>

#include "platform/uikit/UIScrollView.h"
#include "plugins/photo/editor/LFClippingViewDelegate.h"
#include "plugins/photo/editor/kit/LFZoomingView.h"

class LFClippingView : public UIScrollView {
  OBJC_CLASS(LFClippingView, UIScrollView);
  using Json = nlohmann::ordered_json;

  Ref<UIView> initWithFrame(CGRect frame) override;

  Ref<UIImage> image() const { return image_; }
  void setImage(Ref<UIImage> image) { setImage_durations(std::move(image), {}); }
  void setImage_durations(Ref<UIImage> image, std::vector<double> durations);

  std::weak_ptr<LFClippingViewDelegate> clippingDelegate;

  // The crop rectangle changed: saves the state for `cancel` and fits the picture to it.
  void setCropRect(CGRect rect);
  CGRect cropRect() const { return cropRect_; }
  // Back to the state of the last crop rectangle; nothing before the first.
  void cancel();
  void reset() { resetToRect(CGRectZero); }
  void resetToRect(CGRect rect);
  bool canReset() const;
  bool canResetWithRect(CGRect rect) const;
  // Whether `rect` under the transform is the frame, each side compared at 5 decimals.
  bool verifyRect(CGRect rect) const;
  CGRect cappedCropRectInImageRectWithCropRect(CGRect rect) const;
  void zoomInToRect(CGRect rect);
  void zoomOutToRect(CGRect rect) { zoomOutToRect_completion(rect, nullptr); }
  void zoomOutToRect_completion(CGRect rect, std::function<void()> completion);
  void rotateClockwise(bool clockwise);
  void transformRotate(long degrees);
  void resetMinimumZoomScale();
  void refreshImageZoomViewCenter();
  // The drawing, sticker, text and mosaic layers in `rect` (superview coordinates), turned by
  // the radians; null when there is nothing on them.
  Ref<UIImage> editOtherImagesInRect_rotate(CGRect rect, double radians) const;

  Json photoEditData() const;
  void setPhotoEditData(const Json& data);

  bool isReseting() const { return isReseting_; }
  bool isRotating() const { return isRotating_; }
  bool useGesture() const { return useGesture_; }
  void setUseGesture(bool use);
  double first_minimumZoomScale() const { return first_minimumZoomScale_; }
  long angle() const { return angle_; }
  Ref<LFZoomingView> zoomingView() const { return zoomingView_; }
  double defaultMaximumZoomScale() const { return defaultMaximumZoomScale_; }
  CGPoint offsetSuperCenter() const { return offsetSuperCenter_; }
  void setOffsetSuperCenter(CGPoint offset) { offsetSuperCenter_ = offset; }
  CGRect editRect() const { return editRect_; }
  void setEditRect(CGRect rect) { editRect_ = rect; }
  CGRect normalRect() const { return normalRect_; }
  CGRect saveRect() const { return saveRect_; }

  // The frame as the device sets it on a view turned by quarter turns: the bounds take the
  // unturned size and the centre the rectangle's middle.
  void setTurnedFrame(CGRect frame);

  Ref<UIView> hitTest_withEvent(CGPoint point, const Ref<UIEvent>& event) override;

  // Scroll-view delegate (this view is its own).
  Ref<UIView> viewForZoomingInScrollView(const Ref<UIScrollView>& scrollView);
  void scrollViewWillBeginZooming_withView(const Ref<UIScrollView>& scrollView,
                                           const Ref<UIView>& view);
  void scrollViewDidZoom(const Ref<UIScrollView>& scrollView);
  void scrollViewDidEndZooming_withView_atScale(const Ref<UIScrollView>& scrollView,
                                                const Ref<UIView>& view, double scale);
  void scrollViewWillBeginDragging(const Ref<UIScrollView>& scrollView);
  void scrollViewDidEndDragging_willDecelerate(const Ref<UIScrollView>& scrollView,
                                               bool decelerate);
  void scrollViewDidEndDecelerating(const Ref<UIScrollView>& scrollView);

 private:
  std::shared_ptr<LFClippingViewDelegate> clipDelegate() const { return clippingDelegate.lock(); }
  std::function<void(CGRect)> zoomBlock();
  void tellEndZooming();
  CGPoint superCenter() const;
  CGSize superSize() const;
  CGRect imageRectInSuperview() const;
  bool busy() const { return isDragging() || isDecelerating(); }
  void applyResetState();

  bool isReseting_ = false;
  bool isRotating_ = false;
  bool useGesture_ = false;
  Ref<UIImage> image_;
  double first_minimumZoomScale_ = 0;
  long angle_ = 0;
  Ref<LFZoomingView> zoomingView_;
  double defaultMaximumZoomScale_ = 5;
  double old_zoomScale_ = 0;
  double old_minimumZoomScale_ = 0;
  double old_maximumZoomScale_ = 0;
  long old_angle_ = 0;
  CGPoint offsetSuperCenter_{};
  CGSize old_contentSize_{};
  CGPoint old_contentOffset_{};
  CGRect editRect_{};
  CGRect cropRect_{};
  CGRect normalRect_{};
  CGRect saveRect_{};
  CGRect old_frame_{};
  CGAffineTransform old_transform_{};
};
