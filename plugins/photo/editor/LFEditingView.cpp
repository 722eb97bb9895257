/*
 * Two zooms are nested here: this scroll view zooms a container view, and the crop scroll view
 * inside it zooms the picture again, while the crop grid floats above both. Entering clipping
 * locks the outer zoom at its minimum and hands touches to the crop view; leaving it computes a
 * new outer limit from how much of the inner zoom is used. During a crop, events from grid and
 * crop view pass rectangles to each other, and the bits of `editedOperation_` hold back the
 * delayed settle step until no gesture is left. Layout steps read the crop view's frame and
 * `extraSafeAreaInsets_`, so those have to be up to date first.
 */
#include "plugins/photo/editor/LFEditingView.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>

#include "platform/foundation/Dispatch.h"
#include "platform/objc/ClassBuilder.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UIViewRenderer.h"
#include "plugins/photo/editor/LFPhotoEditingController.h"
#include "plugins/photo/editor/kit/LFCropOption.h"
#include "plugins/photo/editor/kit/LFGeometry.h"
#include "plugins/photo/editor/kit/LFImageRender.h"
#include "plugins/photo/editor/kit/LFViewMake.h"

// This view is set as its own scroll delegate in initWithFrame, so the outer zoom callbacks are
// registered here under their selector names.
OBJC_IMPLEMENT(LFEditingView) {
  using S = LFEditingView;
  builder.method<&S::viewForZoomingInScrollView>("viewForZoomingInScrollView:")
      .method<&S::scrollViewDidZoom>("scrollViewDidZoom:")
      .method<&S::scrollViewDidEndZooming_withView_atScale>(
          "scrollViewDidEndZooming:withView:atScale:");
}

namespace {

// Pause between the end of a gesture and the settle step. A new schedule cancels the pending one,
// so a quick run of gestures settles once.
constexpr double kSettleDelay = 0.25;

CGRect roundedRect(CGRect rect) {
  return {{std::round(rect.origin.x), std::round(rect.origin.y)},
          {std::round(rect.size.width), std::round(rect.size.height)}};
}

void animate(double duration, const std::function<void()>& changes,
             std::function<void(bool)> completion = nullptr, double delay = 0,
             UIViewAnimationOptions options = 0) {
  UIView::animateWithDuration_delay_options_animations_completion(duration, delay, options, changes,
                                                                  std::move(completion));
}

// Integer part of a pixel count; nothing when it is not a sensible number.
std::optional<std::int64_t> pixelCount(double value) {
  // A hair added so that 1200 computed as 1199.9999999 still reads 1200.
  value += 1e-6;
  // The range check comes after the nudge, so a tiny negative such as -0.0000001 still reads as 0.
  // The upper bound keeps the cast to 64 bits defined.
  if (!std::isfinite(value) || value < 0 || value > 1e15) return std::nullopt;
  return static_cast<std::int64_t>(value);
}

}  // namespace

Ref<UIView> LFEditingView::initWithFrame(CGRect frame) {
  // Read before the base call. On a repeated init only the base class handles the new frame; the
  // subviews and settings from the first one stay.
  const bool built = clippingView_ != nullptr;
  UIScrollView::initWithFrame(frame);
  if (built) return std::static_pointer_cast<UIView>(self());
  auto me = std::static_pointer_cast<LFEditingView>(self());
  setBackgroundColor(UIColor::clearColor());
  setDelegate(self());
  setClipsToBounds(true);
  setScrollsToTop(false);
  setShowsHorizontalScrollIndicator(false);
  setShowsVerticalScrollIndicator(false);
  setContentInsetAdjustmentBehavior(UIScrollViewContentInsetAdjustmentNever);
  setMinimumZoomScale(1);
  setMaximumZoomScale(2.5);

  clipZoomView_ = lf_viewWithFrame<UIView>(boundsRect());
  clipZoomView_->setAutoresizingMask(UIViewAutoresizingFlexibleWidth |
                                     UIViewAutoresizingFlexibleHeight);
  clipZoomView_->setBackgroundColor(UIColor::clearColor());
  addSubview(clipZoomView_);

  clippingView_ = lf_viewWithFrame<LFClippingView>(boundsRect());
  clippingView_->clippingDelegate = me;
  clipZoomView_->addSubview(clippingView_);

  // Added to the scroll view itself rather than to `clipZoomView_`, so the outer zoom does not
  // scale the grid.
  gridView_ = lf_viewWithFrame<LFGridView>(boundsRect());
  gridView_->delegate = me;
  gridView_->setAlpha(0);
  addSubview(gridView_);

  // Each of these setters skips its size check while its stored value is still zero, which lets
  // these first calls through.
  setClippingMinSize({80, 80});
  setClippingMaxRect(refer_clippingRect());

  // Built even when it is not added below, so the other methods can set its text, centre and alpha
  // without a null check.
  imagePixel_ = lf_viewWithFrame<UILabel>({{0, 0}, {bounds().size.width - 40, 30}});
  imagePixel_->setNumberOfLines(1);
  imagePixel_->setTextAlignment(NSTextAlignmentCenter);
  imagePixel_->setFont(UIFont::boldSystemFontOfSize(13));
  imagePixel_->setTextColor(UIColor::whiteColor());
  imagePixel_->layer()->setShadowColor(UIColor::blackColor());
  imagePixel_->layer()->setShadowOpacity(1);
  imagePixel_->layer()->setShadowOffset({0, 0});
  imagePixel_->layer()->setShadowRadius(8);
  imagePixel_->setAlpha(0);
  // A crop that will be scaled to a fixed size has no pixel count worth showing.
  if (lf_serviceOptionKeepsSize()) addSubview(imagePixel_);
  setSubViewData();
  return std::static_pointer_cast<UIView>(self());
}

// With no extra safe area this gives 20 on three sides and 44 + 20 = 64 at the bottom, where the
// toolbar height is added.
UIEdgeInsets LFEditingView::refer_clippingInsets() const {
  const UIEdgeInsets extra = extraSafeAreaInsets_;
  return {extra.top + 20, extra.left + 20, editToolbarDefaultHeight_ + 20 + extra.bottom,
          extra.right + 20};
}

// A scroll view's bounds origin is its content offset, so this rectangle moves with scrolling,
// unlike `boundsRect()`, which starts at zero. Bounds of 375 x 667 at offset zero with the plain
// insets give 335 x 583 at (20, 20).
CGRect LFEditingView::refer_clippingRect() const {
  const UIEdgeInsets insets = refer_clippingInsets();
  const CGRect b = bounds();
  return {{b.origin.x + insets.left, b.origin.y + insets.top},
          {b.size.width - insets.left - insets.right, b.size.height - insets.top - insets.bottom}};
}

void LFEditingView::centreLabel() {
  const CGRect grid = gridView_->gridRect();
  imagePixel_->setCenter({CGRectGetMidX(grid), CGRectGetMidY(grid)});
}

// A null image is still passed on to the crop view, while `imageSize_` and the maximum zoom keep
// their last values.
void LFEditingView::setImage_durations(Ref<UIImage> image, std::vector<double> durations) {
  image_ = std::move(image);
  if (image_ != nullptr) {
    imageSize_ = image_->size();
    // Not rounded: a rounded fit no longer sits centred, and an untouched crop would then
    // count as changed.
    const CGRect fit = lf::fitRect(imageSize_, boundsRect());
    gridView_->setAspectRatioHorizontally(imageSize_.width > imageSize_.height);
    gridView_->setControlSize(fit.size);
    gridView_->setGridRect(fit);
    imagePixel_->setCenter({CGRectGetMidX(fit), CGRectGetMidY(fit)});
    // The limit is 2.5 times the zoom at which the picture's short side fills the frame. A tall
    // picture fitted 166.75 wide in a 375 wide frame gets 375 * 2.5 / 166.75, about 5.6.
    const double side = std::min(fit.size.width, fit.size.height);
    if (side > 0) {
      defaultMaximumZoomScale_ =
          (fit.size.width < fit.size.height ? frame().size.width : frame().size.height) * 2.5 /
          side;
      setMaximumZoomScale(defaultMaximumZoomScale_);
    }
    // Has to come before the reference size and the long-picture layout below, since both read the
    // crop view's frame.
    clippingView_->setTurnedFrame(fit);
  }
  clippingView_->setImage_durations(image_, std::move(durations));
  referenceSize_ = lf::fitRect(clippingView_->frame().size, clippingMaxRect_).size;
  fixedLongImage();
}

// While clipping, the rectangle is first held against a freshly computed maximum; outside clipping
// it is taken as given. Grid, crop view and label then all receive the same rectangle.
void LFEditingView::setClippingRect(CGRect rect) {
  if (clipping_) {
    setClippingMaxRect(refer_clippingRect());
    const CGRect max = clippingMaxRect_;
    // The origin moves before the far edge is tested. Against a maximum from y 20 to 603, a
    // rectangle at y 0 with height 600 moves to y 20, now ends at 620, and so takes the full
    // height of 583.
    rect.origin.y = std::max(rect.origin.y, CGRectGetMinY(max));
    if (CGRectGetMaxY(rect) > CGRectGetMaxY(max)) rect.size.height = max.size.height;
    rect.origin.x = std::max(rect.origin.x, CGRectGetMinX(max));
    if (CGRectGetMaxX(rect) > CGRectGetMaxX(max)) rect.size.width = max.size.width;
    // A very narrow crop lowers the minimum to its own size, so the crop just set does not lie
    // below the limit.
    clippingMinSize_ = {std::min(clippingMinSize_.width, rect.size.width),
                        std::min(clippingMinSize_.height, rect.size.height)};
  }
  clippingRect_ = rect;
  gridView_->setGridRect(rect);
  const UIEdgeInsets insets = refer_clippingInsets();
  // The imbalance between opposite insets: with the plain ones it is 20 - 20 = 0 across and 64 -
  // 20 = 44 down. Outside clipping there is no toolbar to allow for and it is zero.
  clippingView_->setOffsetSuperCenter(
      clipping_ ? CGPoint{insets.right - insets.left, insets.bottom - insets.top} : CGPointZero);
  clippingView_->setCropRect(rect);
  centreLabel();
}

// Once a minimum exists, a new one that is not smaller than the maximum in both directions is
// ignored and the old one stays.
void LFEditingView::setClippingMinSize(CGSize size) {
  if (clippingMinSize_ != CGSizeZero &&
      !(size.width < clippingMaxRect_.size.width && size.height < clippingMaxRect_.size.height)) {
    return;
  }
  const CGSize clip = clippingView_->frame().size;
  // The picture is fitted both upright and on its side, so the minimum exceeds neither, even after
  // a quarter turn. A 375 x 75 picture fits a 335 x 583 area as 335 x 67, so a requested height of
  // 80 becomes 67.
  const CGSize a = lf::fitRect(clip, refer_clippingRect()).size;
  const CGSize b = lf::fitRect({clip.height, clip.width}, refer_clippingRect()).size;
  clippingMinSize_ = {std::min({a.width, b.width, size.width}),
                      std::min({a.height, b.height, size.height})};
  gridView_->setControlMinSize(clippingMinSize_);
}

// The counterpart of the minimum's check: a maximum that is not larger than the minimum in both
// directions is ignored, except for the first one set. What is accepted is then limited to the
// reference rectangle.
void LFEditingView::setClippingMaxRect(CGRect rect) {
  if (clippingMaxRect_ != CGRectZero &&
      !(rect.size.width > clippingMinSize_.width && rect.size.height > clippingMinSize_.height)) {
    return;
  }
  const CGRect ref = refer_clippingRect();
  CGRect taken;
  taken.origin = {std::max(rect.origin.x, ref.origin.x), std::max(rect.origin.y, ref.origin.y)};
  taken.size.height =
      taken.origin.y + rect.size.height > CGRectGetMaxY(ref) ? ref.size.height : rect.size.height;
  taken.size.width =
      taken.origin.x + rect.size.width > CGRectGetMaxX(ref) ? ref.size.width : rect.size.width;
  clippingMaxRect_ = taken;
  gridView_->setControlMaxRect(taken);
  clippingView_->setEditRect(taken);
  // The size of the whole picture when fitted into the new maximum. updateImagePixelText divides
  // by it, so it has to follow every change of the maximum.
  referenceSize_ = lf::fitRect(clippingView_->frame().size, taken).size;
}

void LFEditingView::showGridAndLabel(double alpha) {
  gridView_->setAlpha(alpha);
  imagePixel_->setAlpha(alpha);
}

void LFEditingView::setClipping_animated(bool clipping, bool animated) {
  if (image_ == nullptr) return;
  // Drops any gesture bits left over from before, so the next gesture counts as the start of a new
  // edit.
  editedOperation_ = 0;
  clipping_ = clipping;
  clippingView_->setUseGesture(clipping);
  // The outer scroll view's own recognisers stay out of the crop.
  panGestureRecognizer()->setEnabled(!clipping);
  pinchGestureRecognizer()->setEnabled(!clipping);
  if (!clipping) {
    // Remembered so that a later cancel() has a ratio to return to.
    old_aspectRatio_ = gridView_->aspectRatio();
    if (auto d = editDelegate()) d->lf_EditingViewWillDisappearClip(*this);
    recomputeOuterMaximumZoom();
    clippingView_->setClipsToBounds(true);
    // `clipping_` is already false here, so setClippingRect takes the full-bounds fit without
    // holding it inside the crop area.
    finishLeaving(animated, [this] {
      setClippingRect(lf::fitRect(clippingView_->frame().size, boundsRect()));
    });
    return;
  }
  // A ratio waiting for its one-time use is remembered in place of the grid's present one, because
  // applyRatioStep is about to apply it.
  old_aspectRatio_ = onceDefaultAspectRatioIndex_ != 0
                         ? static_cast<unsigned long>(onceDefaultAspectRatioIndex_)
                         : gridView_->aspectRatio();
  if (auto d = editDelegate()) d->lf_EditingViewWillAppearClip(*this);
  // Setting the maximum equal to the minimum stops the outer zoom. This must run before `fitCrop`:
  // resetContentSize recomputes the extra insets and the offset moves the bounds origin, and the
  // reference rectangle is built from both.
  auto lockOuterZoom = [this] {
    setZoomScale(minimumZoomScale());
    setMaximumZoomScale(minimumZoomScale());
    resetContentSize();
    setContentOffset({extraSafeAreaInsets_.left - contentInset().left,
                      extraSafeAreaInsets_.top - contentInset().top});
  };
  auto fitCrop = [this] {
    setClippingRect(lf::fitRect(clippingView_->frame().size, refer_clippingRect()));
  };
  if (!animated) {
    lockOuterZoom();
    fitCrop();
    showGridAndLabel(1);
    clippingView_->setClipsToBounds(false);
    applyRatioStep();
  } else {
    // UIKit runs a changes block at once and animates only its effect, so the insets are already
    // new when `fitCrop` reads them below.
    animate(0.125, lockOuterZoom);
    if (gridView_->gridRect() != clippingView_->frame()) gridView_->setShowMaskLayer(false);
    WeakRef<LFEditingView> weak = std::static_pointer_cast<LFEditingView>(self());
    animate(0.25, fitCrop, [weak](bool) {
      Ref<LFEditingView> me = weak.lock();
      if (me == nullptr) return;
      animate(
          0.25, [me] { me->showGridAndLabel(1); },
          [weak](bool) {
            Ref<LFEditingView> again = weak.lock();
            // Clipping may have been left again while the grid was fading in; the crop view must
            // then keep clipping to its bounds and no ratio is applied.
            if (again == nullptr || !again->clipping_) return;
            again->clippingView_->setClipsToBounds(false);
            again->applyRatioStep();
          });
    });
  }
  updateImagePixelText();
}

// A waiting default ratio is applied once and then cleared, with the delegate told first.
// Otherwise the grid's own ratio is applied again, which is how an index chosen outside clipping
// takes effect, and the delegate is told afterwards.
void LFEditingView::applyRatioStep() {
  if (onceDefaultAspectRatioIndex_ != 0) {
    if (auto d = editDelegate()) d->lf_EditingViewDidAppearClip(*this);
    gridView_->setAspectRatio_animated(onceDefaultAspectRatioIndex_, true);
    onceDefaultAspectRatioIndex_ = 0;
    return;
  }
  gridView_->setAspectRatio_animated(gridView_->aspectRatio(), true);
  if (auto d = editDelegate()) d->lf_EditingViewDidAppearClip(*this);
}

// The fade-out, the change of crop (kept or cancelled) and the long-picture layout that end
// both ways out of clipping.
void LFEditingView::finishLeaving(bool animated, const std::function<void()>& change) {
  if (!animated) {
    showGridAndLabel(0);
    change();
    fixedLongImage();
    if (auto d = editDelegate()) d->lf_EditingViewDidDisappearClip(*this);
    return;
  }
  WeakRef<LFEditingView> weak = std::static_pointer_cast<LFEditingView>(self());
  animate(
      0.1, [this] { showGridAndLabel(0); },
      [weak, change](bool) {
        Ref<LFEditingView> me = weak.lock();
        if (me == nullptr) return;
        // `change` captures a bare `this`, so it may be reached only after the lock above has
        // shown that the view still exists. It also goes before fixedLongImage, which reads the
        // frame that `change` alters.
        animate(0.25, change);
        animate(
            0.125, [me] { me->fixedLongImage(); },
            [weak](bool) {
              Ref<LFEditingView> again = weak.lock();
              if (again == nullptr) return;
              if (auto d = again->editDelegate()) d->lf_EditingViewDidDisappearClip(*again);
            },
            0.125, UIViewAnimationOptionCurveEaseOut);
      });
}

// The more of the crop view's zoom range is used, the less is left for the outer one. With a
// minimum of 1 and a default of 2.5, an inner zoom of 4 out of 5 leaves 1 + 2.5 - 2 = 1.5. An
// unused range would give 3.5, which the clamp cuts to 2.5.
void LFEditingView::recomputeOuterMaximumZoom() {
  const double min = minimumZoomScale();
  const double def = defaultMaximumZoomScale_;
  const double clipMax = clippingView_->maximumZoomScale();
  const double used = clipMax > 0 ? clippingView_->zoomScale() / clipMax : 0;
  setMaximumZoomScale(std::clamp(min + def - def * used, min, std::max(min, def)));
}

// Repeats the leaving steps instead of calling setClipping_animated, which would overwrite
// `old_aspectRatio_` with the present ratio before cancel() could restore it.
void LFEditingView::cancelClipping(bool animated) {
  editedOperation_ = 0;
  clipping_ = false;
  clippingView_->setUseGesture(false);
  panGestureRecognizer()->setEnabled(true);
  pinchGestureRecognizer()->setEnabled(true);
  if (auto d = editDelegate()) d->lf_EditingViewWillDisappearClip(*this);
  clippingView_->setClipsToBounds(true);
  finishLeaving(animated, [this] { cancel(); });
}

void LFEditingView::cancel() {
  // The crop view goes back first, because the crop rectangle, angle, grid and zoom limit below
  // are all read from it.
  clippingView_->cancel();
  clippingRect_ = lf::fitRect(clippingView_->frame().size, boundsRect());
  gridView_->setAngle(clippingView_->angle());
  gridView_->setAspectRatioWithoutDelegate(old_aspectRatio_);
  gridView_->setGridRect(clippingView_->frame());
  centreLabel();
  recomputeOuterMaximumZoom();
}

void LFEditingView::reset() {
  if (!clipping_) return;
  // Does nothing while the ratio is fixed. In that case the crop view is reset to the grid's
  // rectangle, so the fixed shape survives the reset.
  setAspectRatioIndex(0);
  if (fixedAspectRatio_) {
    clippingView_->resetToRect(gridView_->gridRect());
  } else {
    clippingView_->reset();
  }
}

bool LFEditingView::canReset() const {
  if (!clipping_) return false;
  if (fixedAspectRatio_) return clippingView_->canResetWithRect(gridView_->gridRect());
  return clippingView_->canReset();
}

void LFEditingView::rotate() {
  if (clipping_) clippingView_->rotateClockwise(true);
}

// Only stores the index. The second copy is used up by the next entry into clipping, while the
// first stays readable.
void LFEditingView::setDefaultAspectRatioIndex(unsigned long index) {
  defaultAspectRatioIndex_ = index;
  onceDefaultAspectRatioIndex_ = static_cast<long>(index);
}

void LFEditingView::setAspectRatioIndex(unsigned long index) {
  if (fixedAspectRatio_) return;
  // An explicit choice replaces a default that is still waiting, so the next entry does not bring
  // the default back.
  onceDefaultAspectRatioIndex_ = 0;
  // Outside clipping the index waits for the next entry, which applies the grid's ratio.
  if (clipping_) {
    gridView_->setAspectRatio_animated(index, true);
  } else {
    gridView_->setAspectRatioWithoutDelegate(index);
  }
}

unsigned long LFEditingView::aspectRatioIndex() const {
  return fixedAspectRatio_ ? 0 : gridView_->aspectRatio();
}

std::optional<std::vector<std::string>> LFEditingView::aspectRatioDescs() const {
  if (fixedAspectRatio_) return std::nullopt;
  return gridView_->aspectRatioDescs();
}

const LFGridView::ExtraList& LFEditingView::extraAspectRatioList() const {
  return gridView_->extraAspectRatioList();
}

void LFEditingView::setExtraAspectRatioList(LFGridView::ExtraList list) {
  gridView_->setExtraAspectRatioList(std::move(list));
}

void LFEditingView::beginGesture(unsigned bit) {
  // Only the first of several overlapping gestures is announced: a pinch takes the bits from 0 to
  // 2 and notifies, and a drag joining it makes them 3 silently.
  if (editedOperation_ == 0) {
    if (auto d = editDelegate()) d->lf_EditingViewWillBeginEditing(*this);
  }
  editedOperation_ |= bit;
}

// The gesture handlers that hide the mask call this too, so that a settle step still pending
// cannot bring the mask back in mid-gesture.
void LFEditingView::cancelSettle() {
  if (maskViewBlock_) maskViewBlock_(true);
  maskViewBlock_ = nullptr;
}

void LFEditingView::scheduleSettle() {
  cancelSettle();
  WeakRef<LFEditingView> weak = std::static_pointer_cast<LFEditingView>(self());
  maskViewBlock_ = lf_dispatch_block_t(kSettleDelay, [weak] {
    Ref<LFEditingView> me = weak.lock();
    if (me == nullptr) return;
    me->updateImagePixelText();
    // The state is judged after the delay, not when scheduling. If another gesture has begun by
    // then, neither the end notice nor the mask comes from this run; only the label has been
    // refreshed.
    if (me->editedOperation_ != 0 || me->gridView_->isDragging()) return;
    if (auto d = me->editDelegate()) d->lf_EditingViewDidEndEditing(*me);
    me->gridView_->setShowMaskLayer(true);
  });
}

void LFEditingView::supplementHandle() {
  if (gridView_->gridRect() == clippingView_->frame()) return;
  gridView_->setShowMaskLayer(false);
  cancelSettle();
  clippingView_->zoomOutToRect(gridView_->gridRect());
}

// The returned function receives the crop rectangle as the zoom proceeds. In a reset or a turn the
// grid takes over angle and rectangle; in a pinch the rectangle is ignored and the grid stands
// still; otherwise the grid follows, animated. It holds the view weakly because it may outlive it.
std::function<void(CGRect)> LFEditingView::lf_clippingViewWillBeginZooming(LFClippingView&) {
  beginGesture(kZooming);
  WeakRef<LFEditingView> weak = std::static_pointer_cast<LFEditingView>(self());
  return [weak](CGRect rect) {
    Ref<LFEditingView> me = weak.lock();
    if (me == nullptr) return;
    const auto& clip = me->clippingView_;
    if (clip->isReseting() || clip->isRotating()) {
      me->gridView_->setAngle(clip->angle());
      me->gridView_->setGridRect_maskLayer_animated(rect, true, true);
    } else if (clip->isZooming()) {
      me->gridView_->setShowMaskLayer(false);
      me->cancelSettle();
    } else {
      me->gridView_->setGridRect_animated(rect, true);
    }
    me->updateImagePixelText();
  };
}

void LFEditingView::lf_clippingViewDidZoom(LFClippingView& view) {
  if (view.isZooming()) updateImagePixelText();
}

void LFEditingView::lf_clippingViewDidEndZooming(LFClippingView&) {
  editedOperation_ &= ~kZooming;
  scheduleSettle();
}

void LFEditingView::lf_clippingViewWillBeginDragging(LFClippingView&) {
  beginGesture(kDragging);
  gridView_->setShowMaskLayer(false);
  cancelSettle();
}

void LFEditingView::lf_clippingViewDidEndDecelerating(LFClippingView&) {
  // When the grid and the crop view have drifted apart, the crop view is zoomed to the grid and no
  // settle step is scheduled from here.
  if (!gridView_->isDragging() && gridView_->gridRect() != clippingView_->frame()) {
    supplementHandle();
    // Cleared only after the zoom has been requested, so a zoom event raised during that call
    // joins the open edit instead of announcing a new one.
    editedOperation_ &= ~kDragging;
    return;
  }
  editedOperation_ &= ~kDragging;
  scheduleSettle();
}

void LFEditingView::lf_gridViewDidBeginResizing(LFGridView&) {
  beginGesture(kResizing);
  gridView_->setShowMaskLayer(false);
  cancelSettle();
}

void LFEditingView::lf_gridViewDidResizing(LFGridView&) {
  // The crop view follows each step of the drag with a zoom in, and the end of the drag makes the
  // matching zoom out. The label comes after, since it reads the zoom scale.
  clippingView_->zoomInToRect(gridView_->gridRect());
  updateImagePixelText();
}

void LFEditingView::lf_gridViewDidEndResizing(LFGridView&) {
  clippingView_->zoomOutToRect(gridView_->gridRect());
  editedOperation_ &= ~kResizing;
}

// A change of ratio has no drag, so the begin, resize and end steps run here in one go. The bit is
// set directly, without the begin-editing notice. An unchanged rectangle needs none of this.
void LFEditingView::lf_gridViewDidAspectRatio(LFGridView&) {
  if (gridView_->gridRect() == clippingView_->frame()) return;
  editedOperation_ |= kResizing;
  gridView_->setShowMaskLayer(false);
  cancelSettle();
  clippingView_->zoomInToRect(gridView_->gridRect());
  updateImagePixelText();
  clippingView_->zoomOutToRect(gridView_->gridRect());
  editedOperation_ &= ~kResizing;
}

bool LFEditingView::zv_rotate_angle(LFClippingView&, long angle) {
  auto owner = controller_.lock();
  if (owner == nullptr || image_ == nullptr) return false;
  Ref<UIImage> turned = LFImageRender::turned(image_, lf::quarterTurnRadians(angle));
  if (turned != nullptr) owner->refreshViewController(LFImageRender::decodedCopy(turned));
  // Also true when turning yields no picture; the controller is then simply not refreshed.
  return true;
}

void LFEditingView::updateImagePixelText() {
  const double first = clippingView_->first_minimumZoomScale();
  const double r = first > 0 ? clippingView_->zoomScale() / first : 0;
  // The negated comparison also catches NaN. On any of these conditions the label keeps its last
  // text.
  if (!(r > 0) || image_ == nullptr || referenceSize_.width <= 0 || referenceSize_.height <= 0) {
    return;
  }
  const CGRect grid = gridView_->gridRect();
  const double scale = image_->scale();
  // Dividing by the relative zoom and the reference size gives the share of the picture inside the
  // grid, which is then scaled to pixels. A 150 wide grid at twice the first zoom, over a 1200
  // point picture at scale 2 with a 300 wide reference, gives 150 / 2 * 2 * 1200 / 300 = 600.
  auto pw = pixelCount(grid.size.width / r * scale * imageSize_.width / referenceSize_.width);
  auto ph = pixelCount(grid.size.height / r * scale * imageSize_.height / referenceSize_.height);
  if (!pw || !ph) return;
  const auto& extra = gridView_->extraAspectRatioList();
  if (lf_serviceInCropMode() && extra.size() == 1 && extra.front() != nullptr) {
    // 64-bit products: ratio terms near 2^31 overflowed 32 bits.
    const std::int64_t aw = extra.front()->lf_aspectWidth();
    const std::int64_t ah = extra.front()->lf_aspectHeight();
    if (aw > 0 && ah > 0) {
      // Keeps the smaller measured side and derives the other from it, so the label shows the
      // ratio itself instead of rounding noise. For 3:2, a measured 1201 x 800 becomes 3 * 800 / 2
      // = 1200 by 800.
      if (aw >= ah) {
        if (*pw >= *ph) {
          pw = aw * *ph / ah;
        } else {
          ph = ah * *pw / aw;
        }
      } else if (*ph >= *pw) {
        ph = ah * *pw / aw;
      } else {
        pw = aw * *ph / ah;
      }
    }
  }
  imagePixel_->setText(std::to_string(*pw) + "x" + std::to_string(*ph));
  centreLabel();
}

void LFEditingView::resetContentSize() {
  const CGRect f = frame();
  const CGRect zoomFrame = clipZoomView_->frame();
  const CGSize fit = lf::fitRect(clippingView_->frame().size, zoomFrame).size;
  const double W = std::max(f.size.width, fit.width);
  const double H = std::max(f.size.height, fit.height);
  // Half the difference between the scrollable area and the zoomed container, negative when the
  // container is larger. A wide picture zoomed to 750 x 500 in a 375 x 667 frame sits in a 750 x
  // 1334 container, so dy is (667 - 1334) / 2 = -333.5.
  const double dx = (W - zoomFrame.size.width) / 2;
  const double dy = (H - zoomFrame.size.height) / 2;
  const double vpad = fit.height < f.size.height ? (f.size.height - fit.height) / 2 : 0;
  const double hpad = fit.width < f.size.width ? (f.size.width - fit.width) / 2 : 0;
  const UIEdgeInsets safe = safeAreaInsets();
  // The empty band beside the picture absorbs the safe area first. With a band of 83.5 above, a
  // safe top of 44 adds nothing; a picture that fills the height needs all 44.
  extraSafeAreaInsets_ = {std::max(0.0, safe.top - vpad), std::max(0.0, safe.left - hpad),
                          std::max(0.0, safe.bottom - vpad), std::max(0.0, safe.right - hpad)};
  const UIEdgeInsets e = extraSafeAreaInsets_;
  setContentInset({dy + e.top, dx + e.left, e.bottom, e.right});
  // Together with the inset this leaves a span of exactly W by H. In the example above, scrolling
  // runs from 333.5 to 667 + 333.5 = 1000.5, cutting off the container's empty parts.
  setContentSize({W - dx, H - dy});
  setSubViewData();
}

void LFEditingView::setSubViewData() {
  auto layers = clippingView_->zoomingView();
  // Line widths are divided by the outer zoom so strokes look equally thick at any zoom: at 2 they
  // are 2.5 and 12.5. The screen scale takes both zooms multiplied.
  const double zoom = zoomScale() > 0 ? zoomScale() : 1;
  layers->drawView()->setLineWidth(5 / zoom);
  layers->splashView()->setLineWidth(25 / zoom);
  layers->setScreenScale(zoom * clippingView_->zoomScale());
}

void LFEditingView::fixedLongImage() {
  const double width = clippingView_->frame().size.width;
  // Widens a tall picture to the full frame: 166.75 wide in 375 asks for a zoom of about 2.25. A
  // picture already at full width gets 1.
  if (width > 0) setZoomScale(frame().size.width / width);
  setContentOffset({contentOffset().x, 0});
  resetContentSize();
  // Must follow resetContentSize, which changes both values. The extra inset cancels out, leaving
  // the point where the scrollable span starts.
  setContentOffset({extraSafeAreaInsets_.left - contentInset().left,
                    extraSafeAreaInsets_.top - contentInset().top});
}

// Outside clipping, touches on the bare containers go to this scroll view, while other subviews
// keep theirs. In clipping it is the reverse: touches that would land here go to the crop view, so
// the picture can also be dragged from outside the crop frame.
Ref<UIView> LFEditingView::hitTest_withEvent(CGPoint point, const Ref<UIEvent>& event) {
  Ref<UIView> hit = UIScrollView::hitTest_withEvent(point, event);
  if (hit == nullptr) return hit;
  if (!clipping_) {
    if (hit == clippingView_ || hit == clipZoomView_)
      return std::static_pointer_cast<UIView>(self());
    return hit;
  }
  if (hit.get() == this || hit == clipZoomView_) return clippingView_;
  return hit;
}

Ref<UIView> LFEditingView::viewForZoomingInScrollView(const Ref<UIScrollView>&) {
  return clipZoomView_;
}

void LFEditingView::scrollViewDidZoom(const Ref<UIScrollView>&) {
  // Insets are dropped during the zoom and the container is centred by hand: content 100 narrower
  // than the bounds moves it by 50. resetContentSize puts the insets back when the zoom ends.
  setContentInset({});
  const CGSize content = contentSize();
  const CGSize size = bounds().size;
  const double dx = std::max(0.0, (size.width - content.width) / 2);
  const double dy = std::max(0.0, (size.height - content.height) / 2);
  clipZoomView_->setCenter({content.width / 2 + dx, content.height / 2 + dy});
}

void LFEditingView::scrollViewDidEndZooming_withView_atScale(const Ref<UIScrollView>&,
                                                             const Ref<UIView>&, double) {
  resetContentSize();
}

// Ratio index 0 is left out, and null is returned when there is nothing to keep. The key names
// have to match those read in setPhotoEditData.
nlohmann::ordered_json LFEditingView::photoEditData() const {
  Json data = Json::object();
  if (gridView_->aspectRatio() != 0) {
    data["LFClippingViewData"] = {
        {"kLFEditingViewData_gridView_aspectRatio", gridView_->aspectRatio()}};
  }
  Json clip = clippingView_->photoEditData();
  if (!clip.is_null()) data["kLFEditingViewData_clippingView"] = clip;
  if (data.empty()) return nullptr;
  return data;
}

void LFEditingView::setPhotoEditData(const Json& data) {
  if (!data.is_object()) return;
  auto clip = data.find("kLFEditingViewData_clippingView");
  // The crop view is restored first, even with null when its entry is absent, because the
  // rectangle, angle and zoom limit after it are read from it.
  clippingView_->setPhotoEditData(clip != data.end() ? *clip : Json());
  clippingRect_ = clippingView_->frame();
  gridView_->setAngle(clippingView_->angle());
  gridView_->setGridRect(clippingRect_);
  recomputeOuterMaximumZoom();
  auto grid = data.find("LFClippingViewData");
  if (grid != data.end() && grid->is_object()) {
    auto index = grid->find("kLFEditingViewData_gridView_aspectRatio");
    if (index != grid->end() && index->is_number_unsigned()) {
      // Also stored as the ratio to go back to, so cancel() returns to the loaded state.
      old_aspectRatio_ = index->get<unsigned long>();
      gridView_->setAspectRatioWithoutDelegate(old_aspectRatio_);
    }
  }
  fixedLongImage();
}

void LFEditingView::createEditImage(std::function<void(Ref<UIImage>)> completion) {
  if (image_ == nullptr) {
    if (completion) completion(nullptr);
    return;
  }
  // All view state is read here on the main thread; the background block gets only copied values
  // and finished images.
  const double zoom = clippingView_->zoomScale();
  const CGAffineTransform t = clippingView_->transform();
  const CGPoint offset = clippingView_->contentOffset();
  const CGRect exact = clippingView_->frame();
  const CGRect f = roundedRect(exact);
  const float b = static_cast<float>(t.b);
  // The matrix holds the cosine in a and the sine in b. acos covers the first half turn, while b =
  // -1 gives pi + pi / 2, three quarters. Narrowing to float rounds a value barely above 1 back
  // into the range of acos.
  const double angle =
      b >= 0 ? std::acos(static_cast<float>(t.a)) : std::numbers::pi_v<float> - std::asin(b);
  Ref<UIImage> overlay = clippingView_->editOtherImagesInRect_rotate(f, angle);
  const double fittedWidth = clippingView_->normalRect().size.width;
  const double pixelWidth = image_->size().width * image_->scale();
  // Screen points per picture pixel. A 3000 pixel wide picture fitted to 375 at zoom 2 gives 0.25,
  // so a crop 300 points wide covers 1200 pixels.
  const double s = zoom * fittedWidth / pixelWidth;
  // The crop comes from the exact frame: a rounded one is off by a pixel or more once the
  // picture has more pixels than the screen has points.
  CGSize size = exact.size;
  // After a quarter turn the frame has its sides exchanged, but the cut is made in the unturned
  // picture.
  if (std::abs(std::round(t.b)) == 1) size = {size.height, size.width};
  // The crop in pixels, then in the picture's points for the cut.
  const CGRect pixels =
      roundedRect({{offset.x / s, offset.y / s}, {size.width / s, size.height / s}});
  const double scale = image_->scale();
  const CGRect crop{{pixels.origin.x / scale, pixels.origin.y / scale},
                    {pixels.size.width / scale, pixels.size.height / scale}};
  Ref<UIImage> source = clippingView_->zoomingView()->filteredImage();
  // Held weakly so rendering does not keep the view alive. The completion still runs if the view
  // is gone, but then a failed rendering gives null, as there is nothing left to capture.
  WeakRef<LFEditingView> weak = std::static_pointer_cast<LFEditingView>(self());
  dispatch_async(dispatch_get_global_queue(DISPATCH_QUEUE_PRIORITY_DEFAULT, 0),
                 [weak, source, crop, angle, overlay, f, completion] {
                   Ref<UIImage> result = LFImageRender::pieces(source, crop, angle, overlay);
                   dispatch_async(dispatch_get_main_queue(), [weak, result, f, completion] {
                     Ref<UIImage> done = result;
                     Ref<LFEditingView> me = weak.lock();
                     if (done == nullptr && me != nullptr) {
                       // Nothing rendered: what the user sees of the crop stands in.
                       Ref<UIImage> shot = UIViewRenderer::imageOfView(me->clipZoomView_);
                       if (shot != nullptr) done = shot->imageByCroppingToRect(f);
                     }
                     if (completion) completion(done);
                   });
                 });
}
