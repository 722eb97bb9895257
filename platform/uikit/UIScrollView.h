#pragma once

#include "platform/foundation/NSTimer.h"
#include "platform/uikit/UIPanGestureRecognizer.h"
#include "platform/uikit/UIPinchGestureRecognizer.h"
#include "platform/uikit/UIScrollAxisMotion.h"
#include "platform/uikit/UIView.h"

using UIScrollViewContentInsetAdjustmentBehavior = long;
inline constexpr UIScrollViewContentInsetAdjustmentBehavior
    UIScrollViewContentInsetAdjustmentAutomatic = 0;
inline constexpr UIScrollViewContentInsetAdjustmentBehavior
    UIScrollViewContentInsetAdjustmentScrollableAxes = 1;
inline constexpr UIScrollViewContentInsetAdjustmentBehavior
    UIScrollViewContentInsetAdjustmentNever = 2;
inline constexpr UIScrollViewContentInsetAdjustmentBehavior
    UIScrollViewContentInsetAdjustmentAlways = 3;

// Points lost per millisecond of deceleration.
inline constexpr double UIScrollViewDecelerationRateNormal = 0.998;
inline constexpr double UIScrollViewDecelerationRateFast = 0.99;

// A view whose bounds origin is the content offset. The finger drives it through the drag and
// zoom entry points (which the pan and pinch recognisers call); once it lifts, deceleration,
// paging and bouncing run on the run loop's clock at the display's 60 frames a second.
// Main thread only. The delegate (`UIScrollViewDelegate`, weak) hears every offset change.
class UIScrollView : public UIView {
  OBJC_CLASS(UIScrollView, UIView);

  ~UIScrollView() override;
  // Installs the pan and pinch recognisers that drive the drag and zoom entry points.
  Ref<UIView> initWithFrame(CGRect frame) override;
  Ref<UIPanGestureRecognizer> panGestureRecognizer() const { return pan_; }
  Ref<UIPinchGestureRecognizer> pinchGestureRecognizer() const { return pinch_; }

  CGSize contentSize() const { return contentSize_; }
  void setContentSize(CGSize size);
  CGPoint contentOffset() const { return bounds().origin; }
  // Moves at once, stopping any motion in progress; the delegate hears scrollViewDidScroll:.
  void setContentOffset(CGPoint offset);
  // Animated: an eased move over 0.3 s, then scrollViewDidEndScrollingAnimation:.
  void setContentOffset_animated(CGPoint offset, bool animated);
  UIEdgeInsets contentInset() const { return contentInset_; }
  void setContentInset(UIEdgeInsets insets) { contentInset_ = insets; }
  // No automatic adjustment here: the content inset as set.
  UIEdgeInsets adjustedContentInset() const { return contentInset_; }
  UIScrollViewContentInsetAdjustmentBehavior contentInsetAdjustmentBehavior() const {
    return adjustmentBehavior_;
  }
  void setContentInsetAdjustmentBehavior(UIScrollViewContentInsetAdjustmentBehavior behavior) {
    adjustmentBehavior_ = behavior;
  }
  // The offsets the content may rest at: from -inset to content size + inset - bounds.
  CGPoint minimumContentOffset() const;
  CGPoint maximumContentOffset() const;

  bool isScrollEnabled() const { return scrollEnabled_; }
  void setScrollEnabled(bool enabled) { scrollEnabled_ = enabled; }
  bool isPagingEnabled() const { return pagingEnabled_; }
  void setPagingEnabled(bool enabled) { pagingEnabled_ = enabled; }
  bool bounces() const { return bounces_; }
  void setBounces(bool bounces) { bounces_ = bounces; }
  bool alwaysBounceVertical() const { return alwaysBounceVertical_; }
  void setAlwaysBounceVertical(bool value) { alwaysBounceVertical_ = value; }
  bool alwaysBounceHorizontal() const { return alwaysBounceHorizontal_; }
  void setAlwaysBounceHorizontal(bool value) { alwaysBounceHorizontal_ = value; }
  bool showsVerticalScrollIndicator() const { return showsVertical_; }
  void setShowsVerticalScrollIndicator(bool value) { showsVertical_ = value; }
  bool showsHorizontalScrollIndicator() const { return showsHorizontal_; }
  void setShowsHorizontalScrollIndicator(bool value) { showsHorizontal_ = value; }
  bool scrollsToTop() const { return scrollsToTop_; }
  void setScrollsToTop(bool value) { scrollsToTop_ = value; }
  double decelerationRate() const { return decelerationRate_; }
  // Kept within (0, 1); anything else is refused.
  void setDecelerationRate(double rate);

  bool isTracking() const { return tracking_; }
  bool isDragging() const { return dragging_; }
  bool isDecelerating() const { return decelerating_; }
  bool isZooming() const { return zooming_; }

  // Zooming scales the delegate's viewForZoomingInScrollView: view through its transform; its
  // frame, at the content's origin, becomes the content size.
  double zoomScale() const { return zoomScale_; }
  // Clamped to the minimum and maximum; the delegate hears scrollViewDidZoom:.
  void setZoomScale(double scale);
  void setZoomScale_animated(double scale, bool animated);
  double minimumZoomScale() const { return minimumZoomScale_; }
  void setMinimumZoomScale(double scale);
  double maximumZoomScale() const { return maximumZoomScale_; }
  void setMaximumZoomScale(double scale);
  // Zooms so that `rect` (in the zooming view's own coordinates) fills the view as far as the
  // scale limits allow, centred on it; the stand-in does not animate. Empty rects are ignored.
  void zoomToRect_animated(CGRect rect, bool animated);

  Ref<NSObject> delegate() const { return delegate_.lock(); }
  void setDelegate(const Ref<NSObject>& delegate) { delegate_ = delegate; }

  // The finger. `translation` is the finger's movement since the drag began and `velocity`
  // its speed when it lifts (points per second, screen direction); both in this view's
  // coordinates. Ignored while scrolling is disabled.
  void beginDragging();
  void dragWithTranslation(CGPoint translation);
  void endDraggingWithVelocity(CGPoint velocity);
  // Two fingers: `scale` since the pinch began, about `anchor` (a point of this view).
  void beginZooming();
  void zoomWithScale(double scale, CGPoint anchor);
  void endZooming();

 protected:
  // Runs after every offset change, before the delegate hears of it: subclasses lay out
  // what came into view.
  virtual void contentOffsetDidChange() {}

 private:
  enum class Motion { none, decelerating, animating };

  bool scrollsHorizontally() const;
  bool scrollsVertically() const;
  void moveTo(CGPoint offset);
  double rubberBand(double offset, double low, double high, double dimension) const;
  double pageTarget(double offset, double velocity, double page, double low, double high) const;
  void startMotion(Motion kind, UIScrollAxisMotion x, UIScrollAxisMotion y);
  void tick();
  void stopMotion();
  void finishMotion();
  Ref<UIView> zoomingView() const;
  void applyZoom(double scale, CGPoint anchor);
  void tell(const char* selector);
  void followPan();
  void followPinch();

  CGSize contentSize_{};
  UIEdgeInsets contentInset_{};
  UIScrollViewContentInsetAdjustmentBehavior adjustmentBehavior_ =
      UIScrollViewContentInsetAdjustmentAutomatic;
  bool scrollEnabled_ = true;
  bool pagingEnabled_ = false;
  bool bounces_ = true;
  bool alwaysBounceVertical_ = false;
  bool alwaysBounceHorizontal_ = false;
  bool showsVertical_ = true;
  bool showsHorizontal_ = true;
  bool scrollsToTop_ = true;
  double decelerationRate_ = UIScrollViewDecelerationRateNormal;
  bool tracking_ = false;
  bool dragging_ = false;
  bool decelerating_ = false;
  bool zooming_ = false;
  CGPoint dragStart_{};
  double zoomScale_ = 1;
  double minimumZoomScale_ = 1;
  double maximumZoomScale_ = 1;
  double pinchStartScale_ = 1;
  WeakRef<NSObject> delegate_;
  Motion motion_ = Motion::none;
  UIScrollAxisMotion motionX_;
  UIScrollAxisMotion motionY_;
  Ref<NSTimer> frameTimer_;
  Ref<UIPanGestureRecognizer> pan_;
  Ref<UIPinchGestureRecognizer> pinch_;
};
