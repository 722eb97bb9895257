/*
 * Acts as a crop window: the scroll view's frame marks the crop, and the zoomed content view
 * inside holds the picture and its layers. A new crop rectangle or a quarter turn moves the window
 * first, then derives the minimum zoom from it and the unzoomed picture size, then sets zoom and
 * offset. Setting the image records that unzoomed size, and the first crop rectangle or restored
 * edit data records the zoom a reset returns to, so both come before a reset. Animated changes
 * made here ask the delegate for a block beforehand, run it inside the animation and report the
 * end afterwards.
 */
#include "plugins/photo/editor/LFClippingView.h"

#include <algorithm>
#include <cmath>

#include "platform/objc/ClassBuilder.h"
#include "platform/uikit/UIScreen.h"
#include "plugins/photo/editor/kit/LFCropOption.h"
#include "plugins/photo/editor/kit/LFGeometry.h"
#include "plugins/photo/editor/kit/LFViewMake.h"

// UIKit finds optional delegate methods by selector, so each string has to match the
// UIScrollViewDelegate name exactly. A misspelt one raises no error; the callback just never
// arrives.
OBJC_IMPLEMENT(LFClippingView) {
  using S = LFClippingView;
  builder.method<&S::viewForZoomingInScrollView>("viewForZoomingInScrollView:")
      .method<&S::scrollViewWillBeginZooming_withView>("scrollViewWillBeginZooming:withView:")
      .method<&S::scrollViewDidZoom>("scrollViewDidZoom:")
      .method<&S::scrollViewDidEndZooming_withView_atScale>(
          "scrollViewDidEndZooming:withView:atScale:")
      .method<&S::scrollViewWillBeginDragging>("scrollViewWillBeginDragging:")
      .method<&S::scrollViewDidEndDragging_willDecelerate>(
          "scrollViewDidEndDragging:willDecelerate:")
      .method<&S::scrollViewDidEndDecelerating>("scrollViewDidEndDecelerating:");
}

namespace {

constexpr double kAnimation = 0.25;

// Starting from the current state lets a change that interrupts a running animation continue from
// what is on screen instead of jumping to the earlier end value.
void animate(const std::function<void()>& changes, std::function<void(bool)> completion) {
  UIView::animateWithDuration_delay_options_animations_completion(
      kAnimation, 0, UIViewAnimationOptionBeginFromCurrentState, changes, std::move(completion));
}

}  // namespace

Ref<UIView> LFClippingView::initWithFrame(CGRect frame) {
  // Read before the base initializer so that a repeated call still applies the new frame but does
  // not add a second zooming view or put back the default settings.
  const bool built = zoomingView_ != nullptr;
  UIScrollView::initWithFrame(frame);
  if (built) return std::static_pointer_cast<UIView>(self());
  setBackgroundColor(UIColor::clearColor());
  // The picture outside the crop frame stays visible, so the user can see what is being cut away.
  setClipsToBounds(false);
  setDelegate(self());
  setScrollsToTop(false);
  setShowsHorizontalScrollIndicator(false);
  setShowsVerticalScrollIndicator(false);
  // Keeps UIKit from adding safe-area insets, which would shift the content offset that the crop
  // calculations rely on.
  setContentInsetAdjustmentBehavior(UIScrollViewContentInsetAdjustmentNever);
  setMinimumZoomScale(1);
  setMaximumZoomScale(5);
  setAlwaysBounceHorizontal(true);
  setAlwaysBounceVertical(true);
  // Pan and pinch stay off until the owner calls setUseGesture(true); zooming and scrolling from
  // code work regardless.
  setUseGesture(false);
  zoomingView_ = lf_viewWithFrame<LFZoomingView>({CGPointZero, bounds().size});
  addSubview(zoomingView_);
  editRect_ = {CGPointZero, bounds().size};
  WeakRef<LFClippingView> weak = std::static_pointer_cast<LFClippingView>(self());
  // Answers true when a layer's rectangle lies wholly outside the visible area, shrunk by a margin
  // of 44 divided by the screen scale. At a scale of 2 the margin is 22 on each side. The
  // reference is weak because this view owns the zooming view, which keeps the closure; a strong
  // one would form a cycle and neither would be released.
  zoomingView_->moveCenter = [weak](CGRect rect) {
    Ref<LFClippingView> me = weak.lock();
    if (me == nullptr) return false;
    const CGRect inView = me->zoomingView_->convertRect_toView(rect, me);
    const CGSize visibleSize = lf::turnedSize(me->frame().size, me->transform());
    const double inset = 44 / std::max(me->zoomingView_->screenScale(), 1e-6);
    const CGRect visible = CGRectInset({me->contentOffset(), visibleSize}, inset, inset);
    return !CGRectIntersectsRect(inView, visible);
  };
  return std::static_pointer_cast<UIView>(self());
}

void LFClippingView::setUseGesture(bool use) {
  useGesture_ = use;
  panGestureRecognizer()->setEnabled(use);
  pinchGestureRecognizer()->setEnabled(use);
}

void LFClippingView::setTurnedFrame(CGRect frame) {
  // A scroll view's bounds origin is its content offset, so passing the current offset resizes the
  // window without scrolling. The size depends on the current transform, so callers that change
  // the transform have to do so before calling this.
  setBounds({contentOffset(), lf::turnedSize(frame.size, transform())});
  setCenter({CGRectGetMidX(frame), CGRectGetMidY(frame)});
}

void LFClippingView::setImage_durations(Ref<UIImage> image, std::vector<double> durations) {
  image_ = std::move(image);
  // Back to scale 1 before the zooming view gets its new frame, so that frame and normalRect_ both
  // describe the unzoomed picture.
  setZoomScale(1);
  if (image_ != nullptr) {
    const CGRect screen = UIScreen::mainScreen()->bounds();
    const CGRect f = frame();
    // The limit follows the shorter side of the frame. With a 400 by 800 screen and a 400 by 300
    // frame it is 5 * 800 / 300, about 13.3, at which the picture is 4000 high, or five screen
    // heights. The floor of 1e-6 avoids dividing by zero.
    defaultMaximumZoomScale_ = f.size.width >= f.size.height
                                   ? 5 * screen.size.height / std::max(f.size.height, 1e-6)
                                   : 5 * screen.size.width / std::max(f.size.width, 1e-6);
    setMaximumZoomScale(defaultMaximumZoomScale_);
  }
  normalRect_ = saveRect_ = frame();
  setContentSize(frame().size);
  zoomingView_->setFrame({CGPointZero, bounds().size});
  zoomingView_->setImage_durations(image_, std::move(durations));
}

void LFClippingView::resetMinimumZoomScale() {
  // The larger ratio wins, so at minimum zoom the picture still covers the frame on both axes. A
  // 300 by 200 picture in a 300 by 300 frame gives max(1, 1.5) = 1.5, making it 450 by 300. With
  // an empty normalRect_ the old limit stays.
  const CGRect n = CGRectApplyAffineTransform(normalRect_, transform());
  if (n.size.width <= 0 || n.size.height <= 0) return;
  const CGRect f = frame();
  setMinimumZoomScale(std::max(f.size.width / n.size.width, f.size.height / n.size.height));
}

void LFClippingView::setCropRect(CGRect rect) {
  // The snapshot for cancel has to be taken before anything below changes the view. Each call
  // overwrites it, so cancel goes back one crop rectangle and no further.
  old_transform_ = transform();
  old_frame_ = frame();
  old_zoomScale_ = zoomScale();
  old_contentSize_ = contentSize();
  old_contentOffset_ = contentOffset();
  old_minimumZoomScale_ = minimumZoomScale();
  old_maximumZoomScale_ = maximumZoomScale();
  old_angle_ = angle_;
  cropRect_ = rect;

  const CGPoint offset = contentOffset();
  const CGSize size = bounds().size;
  // The scroll position is kept as a fraction of the scrollable span, because the offset itself
  // loses its meaning once window and zoom change. Without a span the fraction is 0 and the
  // division is skipped.
  const double spanX = contentSize().width - size.width;
  const double spanY = contentSize().height - size.height;
  const double px = spanX > 0 ? std::max(0.0, offset.x / spanX) : 0;
  const double py = spanY > 0 ? std::max(0.0, offset.y / spanY) : 0;

  const CGRect f = frame();
  const double zoom = zoomScale();
  setTurnedFrame(rect);
  saveRect_ = frame();
  // Dividing the old frame by the zoom gives its size at scale 1, and k is the scale that fits it
  // inside the new rectangle. A 300 by 200 frame at zoom 2 is 150 by 100 unzoomed; for a 300 by
  // 300 rectangle k is min(2, 3) = 2.
  const double k =
      std::min(rect.size.width / (f.size.width / zoom), rect.size.height / (f.size.height / zoom));
  // Has to follow setTurnedFrame, since it measures the new frame.
  resetMinimumZoomScale();
  // An empty old frame makes k infinite or not a number, and zoom is then left alone. The maximum
  // is raised before the zoom is set, otherwise a k above the old limit would be cut down.
  if (std::isfinite(k) && k > 0) {
    setMaximumZoomScale(std::max(k, defaultMaximumZoomScale_));
    setZoomScale(k);
  }
  // Zero means not recorded yet. Later crop rectangles leave the value alone, so a reset keeps
  // returning to the first minimum.
  if (first_minimumZoomScale_ == 0) first_minimumZoomScale_ = minimumZoomScale();

  setContentSize(zoomingView_->frame().size);
  const CGSize now = bounds().size;
  // Applies the saved fraction to the new span: 0.5 with content 600 wide in a window 400 wide
  // gives an offset of 100. A fraction of 0 falls back to the old offset, which is then limited to
  // the picture's edges.
  const double x = px > 0 ? px * (contentSize().width - now.width) : offset.x;
  const double y = py > 0 ? py * (contentSize().height - now.height) : offset.y;
  const CGRect zoomed = zoomingView_->frame();
  const CGRect turned = CGRectApplyAffineTransform(frame(), transform());
  setContentOffset({std::min(std::max(x, 0.0), zoomed.size.width - turned.size.width),
                    std::min(std::max(y, 0.0), zoomed.size.height - turned.size.height)});
}

void LFClippingView::cancel() {
  // The saved frame is zero until setCropRect has run, so there is nothing to restore.
  if (old_frame_ == CGRectZero) return;
  // The order matters: setTurnedFrame reads the transform, and the zoom limits have to be back
  // before the zoom or it could be clamped to the newer ones. Content size and offset come last
  // because setting the zoom changes them.
  setTransform(old_transform_);
  angle_ = old_angle_;
  setTurnedFrame(old_frame_);
  saveRect_ = frame();
  setMinimumZoomScale(old_minimumZoomScale_);
  setMaximumZoomScale(old_maximumZoomScale_);
  setZoomScale(old_zoomScale_);
  setContentSize(old_contentSize_);
  setContentOffset(old_contentOffset_);
}

CGSize LFClippingView::superSize() const {
  Ref<UIView> parent = superview();
  return parent != nullptr ? parent->bounds().size : CGSizeZero;
}

CGPoint LFClippingView::superCenter() const {
  const CGSize size = superSize();
  // Half of the offset is subtracted on each axis. In a 400 by 800 superview an offset of (0, 40)
  // gives the centre (200, 380).
  return {size.width / 2 - offsetSuperCenter_.x / 2, size.height / 2 - offsetSuperCenter_.y / 2};
}

// Asking for the block also tells the delegate that a change is about to start, so it is fetched
// before the animation rather than inside it. The result may be empty, and callers test it before
// use.
std::function<void(CGRect)> LFClippingView::zoomBlock() {
  auto delegate = clipDelegate();
  if (delegate == nullptr) return {};
  return delegate->lf_clippingViewWillBeginZooming(*this);
}

void LFClippingView::tellEndZooming() {
  if (auto delegate = clipDelegate()) delegate->lf_clippingViewDidEndZooming(*this);
}

// The untouched state: no turn, the first minimum zoom, the whole picture centred.
void LFClippingView::applyResetState() {
  // The transform goes first because setTurnedFrame sizes the bounds by it. The zero origin given
  // there is provisional, as setCenter then places the view.
  setTransform(CGAffineTransformIdentity);
  angle_ = 0;
  setMinimumZoomScale(first_minimumZoomScale_);
  setZoomScale(first_minimumZoomScale_);
  const CGSize size = zoomingView_->frame().size;
  setTurnedFrame({CGPointZero, size});
  setCenter(superCenter());
}

// A zero rectangle means a full reset, which ends in this animation's completion. For any other
// rectangle the view is reset and then fitted to it, and the end report and the clearing of the
// flag are left to zoomOutToRect_completion. The completions hold weak references because they run
// later, when the view may be gone.
void LFClippingView::resetToRect(CGRect rect) {
  if (isReseting_) return;
  isReseting_ = true;
  auto block = zoomBlock();
  WeakRef<LFClippingView> weak = std::static_pointer_cast<LFClippingView>(self());
  const bool whole = rect == CGRectZero;
  animate(
      [this, block, whole, rect, weak] {
        applyResetState();
        if (whole) saveRect_ = frame();
        setContentSize(zoomingView_->frame().size);
        setContentOffset(CGPointZero);
        if (block) block(frame());
        if (whole) return;
        zoomInToRect(rect);
        zoomOutToRect_completion(rect, [weak] {
          if (Ref<LFClippingView> me = weak.lock()) me->isReseting_ = false;
        });
      },
      [weak, whole](bool) {
        Ref<LFClippingView> me = weak.lock();
        if (me == nullptr || !whole) return;
        me->tellEndZooming();
        me->isReseting_ = false;
      });
}

// Builds the rectangle that the picture at its current size would take when centred as in a reset,
// and compares the frame with it.
bool LFClippingView::canReset() const {
  const CGSize size = superSize();
  const CGSize w = zoomingView_->frame().size;
  const CGRect centred{{(size.width - w.width) / 2 - offsetSuperCenter_.x / 2,
                        (size.height - w.height) / 2 - offsetSuperCenter_.y / 2},
                       w};
  return canResetWithRect(centred);
}

bool LFClippingView::canResetWithRect(CGRect rect) const {
  // Rounding to five decimals keeps tiny arithmetic differences in the zoom from counting as an
  // edit.
  const bool untouched = CGAffineTransformIsIdentity(transform()) &&
                         lf::round5(zoomScale()) == lf::round5(minimumZoomScale());
  if (!untouched) return true;
  return !verifyRect(rect);
}

bool LFClippingView::verifyRect(CGRect rect) const {
  const CGRect turned = CGRectApplyAffineTransform(rect, transform());
  if (turned == frame()) return true;
  return lf::equalRect5(turned, frame());
}

CGRect LFClippingView::imageRectInSuperview() const {
  return convertRect_toView(zoomingView_->frame(), superview());
}

// A low origin is moved to the picture's edge with the size unchanged, and only then is the far
// edge trimmed. For a picture spanning 10 to 310, a rectangle from 0 with width 320 starts at 10
// and is cut to width 300. A rectangle wholly past the far edge gets a negative size, which
// callers have to check.
CGRect LFClippingView::cappedCropRectInImageRectWithCropRect(CGRect rect) const {
  const CGRect image = imageRectInSuperview();
  if (CGRectGetMinX(rect) < CGRectGetMinX(image)) rect.origin.x = CGRectGetMinX(image);
  if (CGRectGetMinY(rect) < CGRectGetMinY(image)) rect.origin.y = CGRectGetMinY(image);
  if (CGRectGetMaxX(rect) > CGRectGetMaxX(image)) {
    rect.size.width = CGRectGetMaxX(image) - rect.origin.x;
  }
  if (CGRectGetMaxY(rect) > CGRectGetMaxY(image)) {
    rect.size.height = CGRectGetMaxY(image) - rect.origin.y;
  }
  return rect;
}

void LFClippingView::zoomInToRect(CGRect rect) {
  if (busy()) return;
  const CGRect image = imageRectInSuperview();
  constexpr double kEpsilon = 1.0 / (1 << 23);
  // Nothing to do when the picture already covers the rectangle. The far edges get an extra half
  // point of tolerance, so rounding does not trigger a zoom.
  if (CGRectGetMinX(rect) + kEpsilon >= CGRectGetMinX(image) &&
      CGRectGetMinY(rect) + kEpsilon >= CGRectGetMinY(image) &&
      CGRectGetMaxX(rect) - kEpsilon <= CGRectGetMaxX(image) + 0.5 &&
      CGRectGetMaxY(rect) - kEpsilon <= CGRectGetMaxY(image) + 0.5) {
    return;
  }
  const CGRect f = frame();
  setTurnedFrame(
      {{std::min(f.origin.x, rect.origin.x), std::min(f.origin.y, rect.origin.y)},
       {std::max(f.size.width, rect.size.width), std::max(f.size.height, rect.size.height)}});
  resetMinimumZoomScale();
  // Setting the same scale again makes the scroll view clamp it to the new minimum, enlarging the
  // picture if it was too small.
  setZoomScale(zoomScale());
}

void LFClippingView::zoomOutToRect_completion(CGRect rect, std::function<void()> completion) {
  if (busy()) return;
  const CGRect capped = cappedCropRectInImageRectWithCropRect(rect);
  const double w = capped.size.width;
  const double h = capped.size.height;
  // Written as negated comparisons so that a size that is not a number is refused along with zero
  // and negative ones, before k divides by it.
  if (!(w > 0) || !(h > 0)) return;
  resetMinimumZoomScale();
  setZoomScale(zoomScale());
  // The factor that makes the crop fill the edit area without leaving it: a 200 by 100 crop in a
  // 300 by 300 area gives min(1.5, 3) = 1.5.
  const double k = std::min(editRect_.size.width / w, editRect_.size.height / h);
  auto block = zoomBlock();
  WeakRef<LFClippingView> weak = std::static_pointer_cast<LFClippingView>(self());
  // The delegate hears of the end before the caller's completion runs, so during a reset to a
  // rectangle isReseting() is still true in that callback.
  auto finish = [weak, completion](bool) {
    if (Ref<LFClippingView> me = weak.lock()) me->tellEndZooming();
    if (completion) completion();
  };
  // Either the frame already matches the crop, or the zoom is at its maximum and the fit would
  // need more. The window then keeps its size and is just centred.
  if (lf::equalRect5(frame(), capped) ||
      (lf::round5(zoomScale()) == lf::round5(maximumZoomScale()) && lf::round5(k) > 1)) {
    animate(
        [this, block] {
          setCenter(superCenter());
          saveRect_ = frame();
          if (block) block(frame());
        },
        finish);
    return;
  }
  const double zoom = zoomScale();
  const double target = std::min(k * zoom, maximumZoomScale());
  const CGRect turnedImage = CGRectApplyAffineTransform(zoomingView_->frame(), transform());
  const double W = std::min(w * k, turnedImage.size.width * target / minimumZoomScale());
  const double H = std::min(h * k, turnedImage.size.height * target / minimumZoomScale());
  const CGSize parent = superSize();
  const CGRect next{{(parent.width - W) / 2 - offsetSuperCenter_.x / 2,
                     (parent.height - H) / 2 - offsetSuperCenter_.y / 2},
                    {W, H}};
  CGPoint offset = contentOffset();
  if (!verifyRect(next) || target != zoom) {
    // The crop's corner is taken in content coordinates and scaled with the zoom, so the same
    // picture point stays in the corner. A corner at 100 moves to 150 when zoom goes from 1 to
    // 1.5. The upper bound keeps the window inside the far edge: a 300 wide picture becomes 450,
    // so a 300 wide window allows at most 150.
    const CGPoint p = convertPoint_fromView(capped.origin, superview());
    const CGSize image = zoomingView_->frame().size;
    offset = {std::min(target * p.x / zoom, target * image.width / zoom - W),
              std::min(target * p.y / zoom, target * image.height / zoom - H)};
  }
  animate(
      [this, next, target, offset, block] {
        setTurnedFrame(next);
        saveRect_ = frame();
        setZoomScale(target);
        setContentSize(zoomingView_->frame().size);
        setContentOffset(offset);
        resetMinimumZoomScale();
        setZoomScale(zoomScale());
        if (block) block(frame());
      },
      finish);
}

void LFClippingView::rotateClockwise(bool clockwise) {
  if (busy() || isRotating_) return;
  isRotating_ = true;
  long next = angle_ + (clockwise ? -90 : 90);
  // Four turns in one direction come back to 0: clockwise runs 0, -90, -180, -270, 0. The stored
  // angle thus stays between -270 and 270.
  if (next <= -360 || next >= 360) next = 0;
  angle_ = next;
  if (lf_serviceInCropMode()) {
    auto delegate = clipDelegate();
    if (delegate != nullptr && delegate->zv_rotate_angle(*this, next)) isRotating_ = false;
    return;
  }
  auto block = zoomBlock();
  WeakRef<LFClippingView> weak = std::static_pointer_cast<LFClippingView>(self());
  UIView::
      animateWithDuration_delay_usingSpringWithDamping_initialSpringVelocity_options_animations_completion(
          kAnimation, 0, 1.0, 0.8, UIViewAnimationOptionBeginFromCurrentState,
          [this, next, block] {
            transformRotate(next);
            if (block) block(frame());
          },
          [weak](bool) {
            Ref<LFClippingView> me = weak.lock();
            if (me == nullptr) return;
            me->isRotating_ = false;
            me->tellEndZooming();
          });
}

// The degrees are the total angle, not a step, since the transform is replaced rather than added
// to. Size and offset are read first, before the changes below disturb them.
void LFClippingView::transformRotate(long degrees) {
  const CGSize size = bounds().size;
  const CGPoint offset = contentOffset();
  setTransform(CGAffineTransformMakeRotation(lf::quarterTurnRadians(degrees)));
  const CGSize turned = degrees % 180 == 0 ? size : CGSize{size.height, size.width};
  const CGRect fitted = lf::fitRect(turned, editRect_);
  if (fitted.size.width <= 0) return;
  setTurnedFrame(fitted);
  resetMinimumZoomScale();
  // Zoom and offset grow by the same factor as the window, so the same part of the picture stays
  // under it. A 300 by 200 window turned to 200 by 300 and fitted to 400 by 600 gives 2, and an
  // offset of 30 becomes 60.
  const double m = std::min(fitted.size.width / turned.width, fitted.size.height / turned.height);
  setZoomScale(zoomScale() * m);
  setContentOffset({offset.x * m, offset.y * m});
}

void LFClippingView::refreshImageZoomViewCenter() {
  const CGRect turned = CGRectApplyAffineTransform(frame(), transform());
  const CGSize content = contentSize();
  // Content smaller than the window is pushed to its middle, while larger content gets no shift.
  // Content 200 wide in a 300 wide window gives a shift of 50 and a centre at 150.
  const double dx = std::max(0.0, (turned.size.width - content.width) / 2);
  const double dy = std::max(0.0, (turned.size.height - content.height) / 2);
  zoomingView_->setCenter({content.width / 2 + dx, content.height / 2 + dy});
}

Ref<UIImage> LFClippingView::editOtherImagesInRect_rotate(CGRect rect, double radians) const {
  // CGRectIntegral rounds outward to whole points, so no edge of the requested area is lost.
  // Without a superview the rectangle is read in this view's own coordinates.
  const CGRect inLayers =
      CGRectIntegral(superview() != nullptr ? superview()->convertRect_toView(rect, zoomingView_)
                                            : convertRect_toView(rect, zoomingView_));
  return zoomingView_->editOtherImagesInRect_rotate(inLayers, radians);
}

Ref<UIView> LFClippingView::hitTest_withEvent(CGPoint point, const Ref<UIEvent>& event) {
  Ref<UIView> hit = UIScrollView::hitTest_withEvent(point, event);
  // A touch on the bare picture is handed to the scroll view itself, while a hit on a deeper
  // subview, such as a layer, is passed through unchanged.
  if (hit == zoomingView_) return std::static_pointer_cast<UIView>(self());
  return hit;
}

Ref<UIView> LFClippingView::viewForZoomingInScrollView(const Ref<UIScrollView>&) {
  return zoomingView_;
}

void LFClippingView::scrollViewWillBeginZooming_withView(const Ref<UIScrollView>&,
                                                         const Ref<UIView>&) {
  if (auto block = zoomBlock()) block(frame());
}

void LFClippingView::scrollViewDidZoom(const Ref<UIScrollView>&) {
  setContentInset({});
  // Recentring is limited to a pinch in progress; when code sets the zoom, the calling method
  // places the content itself.
  if (isZooming()) refreshImageZoomViewCenter();
  if (auto delegate = clipDelegate()) delegate->lf_clippingViewDidZoom(*this);
}

void LFClippingView::scrollViewDidEndZooming_withView_atScale(const Ref<UIScrollView>&,
                                                              const Ref<UIView>&, double) {
  tellEndZooming();
}

void LFClippingView::scrollViewWillBeginDragging(const Ref<UIScrollView>&) {
  if (auto delegate = clipDelegate()) delegate->lf_clippingViewWillBeginDragging(*this);
}

void LFClippingView::scrollViewDidEndDragging_willDecelerate(const Ref<UIScrollView>& scrollView,
                                                             bool decelerate) {
  // UIKit sends no deceleration callback when the drag stops dead, so it is called here and the
  // delegate still learns that the movement ended.
  if (!decelerate) scrollViewDidEndDecelerating(scrollView);
}

void LFClippingView::scrollViewDidEndDecelerating(const Ref<UIScrollView>&) {
  if (auto delegate = clipDelegate()) delegate->lf_clippingViewDidEndDecelerating(*this);
}

nlohmann::ordered_json LFClippingView::photoEditData() const {
  Json data = Json::object();
  // An untouched crop writes no crop entry, and when there is no layer data either the result is
  // null rather than an empty object.
  if (canReset()) {
    data["LFClippingViewData"] = {
        {"LFClippingViewData_frame", lf::jsonRect(saveRect_)},
        {"LFClippingViewData_zoomScale", zoomScale()},
        {"LFClippingViewData_contentSize", lf::jsonSize(contentSize())},
        {"LFClippingViewData_contentOffset", lf::jsonPoint(contentOffset())},
        {"LFClippingViewData_minimumZoomScale", minimumZoomScale()},
        {"LFClippingViewData_maximumZoomScale", maximumZoomScale()},
        {"LFClippingViewData_clipsToBounds", clipsToBounds()},
        {"LFClippingViewData_first_minimumZoomScale", first_minimumZoomScale_},
        {"LFClippingViewData_transform", lf::jsonTransform(transform())},
        {"LFClippingViewData_angle", angle_},
    };
  }
  Json layers = zoomingView_->photoEditData();
  if (!layers.is_null()) data["LFClippingViewData_zoomingView"] = layers;
  if (data.empty()) return nullptr;
  return data;
}

void LFClippingView::setPhotoEditData(const Json& data) {
  if (!data.is_object()) return;
  auto found = data.find("LFClippingViewData");
  if (found != data.end() && found->is_object()) {
    const Json& d = *found;
    // Indexing a const JSON object with a missing key is undefined in this library, so a missing
    // key is turned into a null value here.
    auto value = [&d](const char* key) { return d.contains(key) ? d[key] : Json(); };
    // Zoom values come back through single precision, as the stored numbers were floats.
    auto single = [&value](const char* key, double fallback) {
      return static_cast<double>(static_cast<float>(lf::numberFromJson(value(key), fallback)));
    };
    // The same order as in cancel: transform before frame, limits before zoom, and content size
    // and offset after the zoom that would alter them.
    setTransform(lf::transformFromJson(value("LFClippingViewData_transform")));
    // Only quarter turns are angles; anything else reads as none.
    const double angle = lf::numberFromJson(value("LFClippingViewData_angle"), 0);
    angle_ = std::abs(angle) < 360 && std::fmod(angle, 90) == 0 ? static_cast<long>(angle) : 0;
    setTurnedFrame(lf::rectFromJson(value("LFClippingViewData_frame"), frame()));
    saveRect_ = frame();
    setMinimumZoomScale(single("LFClippingViewData_minimumZoomScale", minimumZoomScale()));
    setMaximumZoomScale(single("LFClippingViewData_maximumZoomScale", maximumZoomScale()));
    setZoomScale(single("LFClippingViewData_zoomScale", zoomScale()));
    setContentSize(lf::sizeFromJson(value("LFClippingViewData_contentSize"), contentSize()));
    setContentOffset(lf::pointFromJson(value("LFClippingViewData_contentOffset"), contentOffset()));
    const Json clips = value("LFClippingViewData_clipsToBounds");
    if (clips.is_boolean()) setClipsToBounds(clips.get<bool>());
    first_minimumZoomScale_ =
        single("LFClippingViewData_first_minimumZoomScale", first_minimumZoomScale_);
  }
  auto layers = data.find("LFClippingViewData_zoomingView");
  // Called even without a stored entry, in which case the zooming view receives null.
  zoomingView_->setPhotoEditData(layers != data.end() ? *layers : Json());
}
