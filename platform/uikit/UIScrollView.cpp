/*
 * Scrolls by moving the origin of its own bounds, which is the content offset; drags, timed
 * motions, zooms and direct sets all do it through moveTo. A pan runs beginDragging,
 * dragWithTranslation and endDraggingWithVelocity in that order, and the lift gives each axis a
 * UIScrollAxisMotion that a timer samples until both have finished. A pinch likewise runs
 * beginZooming, zoomWithScale and endZooming on the view the delegate names. The later steps of
 * either do nothing unless the first one was accepted.
 */
#include "platform/uikit/UIScrollView.h"

#include <algorithm>
#include <cmath>

#include "platform/foundation/RunLoopClock.h"
#include "platform/uikit/UIDelegateSend.h"

OBJC_IMPLEMENT(UIScrollView) {
  using S = UIScrollView;
  builder.scriptVisible()
      .scriptMethod<&S::contentSize>("contentSize")
      .scriptMethod<&S::setContentSize>("setContentSize:")
      .scriptMethod<&S::contentOffset>("contentOffset")
      .scriptMethod<&S::setContentOffset>("setContentOffset:")
      .scriptMethod<&S::setContentOffset_animated>("setContentOffset:animated:")
      .scriptMethod<&S::contentInset>("contentInset")
      .scriptMethod<&S::setContentInset>("setContentInset:")
      .scriptMethod<&S::adjustedContentInset>("adjustedContentInset")
      .scriptMethod<&S::contentInsetAdjustmentBehavior>("contentInsetAdjustmentBehavior")
      .scriptMethod<&S::setContentInsetAdjustmentBehavior>("setContentInsetAdjustmentBehavior:")
      .scriptMethod<&S::isScrollEnabled>("isScrollEnabled")
      .scriptMethod<&S::setScrollEnabled>("setScrollEnabled:")
      .scriptMethod<&S::isPagingEnabled>("isPagingEnabled")
      .scriptMethod<&S::setPagingEnabled>("setPagingEnabled:")
      .scriptMethod<&S::bounces>("bounces")
      .scriptMethod<&S::setBounces>("setBounces:")
      .scriptMethod<&S::alwaysBounceVertical>("alwaysBounceVertical")
      .scriptMethod<&S::setAlwaysBounceVertical>("setAlwaysBounceVertical:")
      .scriptMethod<&S::alwaysBounceHorizontal>("alwaysBounceHorizontal")
      .scriptMethod<&S::setAlwaysBounceHorizontal>("setAlwaysBounceHorizontal:")
      .scriptMethod<&S::showsVerticalScrollIndicator>("showsVerticalScrollIndicator")
      .scriptMethod<&S::setShowsVerticalScrollIndicator>("setShowsVerticalScrollIndicator:")
      .scriptMethod<&S::showsHorizontalScrollIndicator>("showsHorizontalScrollIndicator")
      .scriptMethod<&S::setShowsHorizontalScrollIndicator>("setShowsHorizontalScrollIndicator:")
      .scriptMethod<&S::scrollsToTop>("scrollsToTop")
      .scriptMethod<&S::setScrollsToTop>("setScrollsToTop:")
      .scriptMethod<&S::decelerationRate>("decelerationRate")
      .scriptMethod<&S::setDecelerationRate>("setDecelerationRate:")
      .scriptMethod<&S::isTracking>("isTracking")
      .scriptMethod<&S::isDragging>("isDragging")
      .scriptMethod<&S::isDecelerating>("isDecelerating")
      .scriptMethod<&S::isZooming>("isZooming")
      .scriptMethod<&S::zoomScale>("zoomScale")
      .scriptMethod<&S::setZoomScale>("setZoomScale:")
      .scriptMethod<&S::setZoomScale_animated>("setZoomScale:animated:")
      .scriptMethod<&S::minimumZoomScale>("minimumZoomScale")
      .scriptMethod<&S::setMinimumZoomScale>("setMinimumZoomScale:")
      .scriptMethod<&S::maximumZoomScale>("maximumZoomScale")
      .scriptMethod<&S::setMaximumZoomScale>("setMaximumZoomScale:")
      .method<&S::delegate>("delegate")
      .method<&S::setDelegate>("setDelegate:")
      .method<&S::panGestureRecognizer>("panGestureRecognizer")
      .method<&S::pinchGestureRecognizer>("pinchGestureRecognizer");
}

namespace {
// Sets only how often a motion is sampled; positions come from the clock, so a late tick does not
// slow the motion down.
constexpr double kFrameInterval = 1.0 / 60;
constexpr double kAnimationDuration = 0.3;
// A lift faster than this (points per second) turns the page in its direction.
constexpr double kPageFlickVelocity = 200;
// How stiff the content feels when pulled past an edge.
constexpr double kRubberBandFactor = 0.55;

bool isFinite(CGPoint point) {
  return std::isfinite(point.x) && std::isfinite(point.y);
}
}  // namespace

UIScrollView::~UIScrollView() {
  // The run loop keeps a scheduled timer alive on its own, so it has to be invalidated here or it
  // would go on firing after the view is gone.
  if (frameTimer_ != nullptr) frameTimer_->invalidate();
}

Ref<UIView> UIScrollView::initWithFrame(CGRect frame) {
  UIView::initWithFrame(frame);
  // A second init only applies the frame; without this check the view would get another pair of
  // recognizers and handle each gesture twice.
  if (pan_ != nullptr) return std::static_pointer_cast<UIView>(self());
  // As on the device: content scrolled out of the bounds is not seen.
  setClipsToBounds(true);
  // The handlers hold the view weakly because the view owns the recognizers and they own the
  // handlers; a strong reference would be a cycle.
  WeakRef<UIScrollView> weak = std::static_pointer_cast<UIScrollView>(self());
  pan_ = objc_new<UIPanGestureRecognizer>();
  pan_->addHandler([weak](const Ref<UIGestureRecognizer>&) {
    if (Ref<UIScrollView> view = weak.lock()) view->followPan();
  });
  addGestureRecognizer(pan_);
  pinch_ = objc_new<UIPinchGestureRecognizer>();
  pinch_->addHandler([weak](const Ref<UIGestureRecognizer>&) {
    if (Ref<UIScrollView> view = weak.lock()) view->followPinch();
  });
  addGestureRecognizer(pinch_);
  return std::static_pointer_cast<UIView>(self());
}

void UIScrollView::setContentSize(CGSize size) {
  if (!std::isfinite(size.width) || !std::isfinite(size.height)) return;
  // Negative sizes become 0. The offset is left where it is, even if it now lies outside the new
  // limits.
  contentSize_ = {std::max(0.0, size.width), std::max(0.0, size.height)};
}

void UIScrollView::setContentOffset(CGPoint offset) {
  if (!isFinite(offset)) return;
  // A running motion has to stop first, or its next tick would overwrite this offset. The delegate
  // gets no end message for the motion cut short.
  stopMotion();
  moveTo(offset);
}

void UIScrollView::setContentOffset_animated(CGPoint offset, bool animated) {
  if (!isFinite(offset)) return;
  if (!animated) {
    setContentOffset(offset);
    return;
  }
  const double now = RunLoopClock::now();
  const CGPoint from = contentOffset();
  // When the offset is already there, both axes are finished from the start, and the first tick
  // still sends scrollViewDidEndScrollingAnimation:.
  startMotion(Motion::animating,
              UIScrollAxisMotion::easing(from.x, offset.x, kAnimationDuration, now),
              UIScrollAxisMotion::easing(from.y, offset.y, kAnimationDuration, now));
}

CGPoint UIScrollView::minimumContentOffset() const {
  return {-contentInset_.left, -contentInset_.top};
}

CGPoint UIScrollView::maximumContentOffset() const {
  const CGSize size = bounds().size;
  const CGPoint low = minimumContentOffset();
  // Never below the minimum, which std::clamp relies on. Content 300 high in bounds 480 high,
  // without insets, gives max(0, -180) = 0, so both limits meet and there is nothing to scroll.
  return {std::max(low.x, contentSize_.width + contentInset_.right - size.width),
          std::max(low.y, contentSize_.height + contentInset_.bottom - size.height)};
}

void UIScrollView::setDecelerationRate(double rate) {
  // The rate is the share of speed kept per millisecond: 0.998 leaves about 13.5% after one
  // second. A rate of 1 or more would never slow down, so it is ignored.
  if (rate > 0 && rate < 1) decelerationRate_ = rate;
}

void UIScrollView::setZoomScale(double scale) {
  if (!std::isfinite(scale)) return;
  const CGRect visible = bounds();
  // The bounds' origin is the offset, so their midpoint is already a point of the content, as
  // applyZoom expects.
  applyZoom(scale, {CGRectGetMidX(visible), CGRectGetMidY(visible)});
}

void UIScrollView::setZoomScale_animated(double scale, bool) {
  setZoomScale(scale);
}

void UIScrollView::zoomToRect_animated(CGRect rect, bool) {
  const CGSize size = bounds().size;
  if (!(rect.size.width > 0 && rect.size.height > 0) || zoomingView() == nullptr) return;
  // The smaller ratio makes the whole rectangle fit: 160 x 120 in bounds of 320 x 480 gives min(2,
  // 4) = 2.
  const double scale = std::min(size.width / rect.size.width, size.height / rect.size.height);
  if (!std::isfinite(scale)) return;
  setZoomScale(scale);
  const CGPoint low = minimumContentOffset();
  const CGPoint high = maximumContentOffset();
  // The rectangle is in unscaled content points, so its centre is multiplied by zoomScale_, which
  // is read after setZoomScale because the scale may have been clamped. At scale 2 and width 320,
  // a centre at x = 100 gives 200 - 160 = 40.
  moveTo({std::clamp(CGRectGetMidX(rect) * zoomScale_ - size.width / 2, low.x, high.x),
          std::clamp(CGRectGetMidY(rect) * zoomScale_ - size.height / 2, low.y, high.y)});
}

void UIScrollView::setMinimumZoomScale(double scale) {
  // Zero is refused because applyZoom may clamp zoomScale_ to this value and later divides by it.
  // The present zoom does not change until the next applyZoom.
  if (std::isfinite(scale) && scale > 0) minimumZoomScale_ = scale;
}

void UIScrollView::setMaximumZoomScale(double scale) {
  if (std::isfinite(scale) && scale > 0) maximumZoomScale_ = scale;
}

void UIScrollView::beginDragging() {
  if (!scrollEnabled_) return;
  stopMotion();
  tracking_ = true;
  dragging_ = true;
  // Later translations are measured from here.
  dragStart_ = contentOffset();
  tell("scrollViewWillBeginDragging:");
}

void UIScrollView::dragWithTranslation(CGPoint translation) {
  if (!dragging_ || !isFinite(translation)) return;
  const CGPoint low = minimumContentOffset();
  const CGPoint high = maximumContentOffset();
  const CGSize size = bounds().size;
  CGPoint offset = contentOffset();
  if (scrollsHorizontally()) {
    // The translation is the total since the drag began, so each step starts again from dragStart_
    // and the rubber band is not applied on top of itself. It is subtracted because a finger
    // moving right lowers the offset.
    offset.x = rubberBand(dragStart_.x - translation.x, low.x, high.x, size.width);
  }
  if (scrollsVertically()) {
    offset.y = rubberBand(dragStart_.y - translation.y, low.y, high.y, size.height);
  }
  moveTo(offset);
}

void UIScrollView::endDraggingWithVelocity(CGPoint velocity) {
  if (!dragging_) return;
  tracking_ = false;
  dragging_ = false;
  // Falls back to a lift at rest, so the drag still ends properly and the content can return to an
  // edge or a page.
  if (!isFinite(velocity)) velocity = CGPointZero;
  // The content moves against the finger.
  const CGPoint speed{scrollsHorizontally() ? -velocity.x : 0,
                      scrollsVertically() ? -velocity.y : 0};
  const CGPoint at = contentOffset();
  const CGPoint low = minimumContentOffset();
  const CGPoint high = maximumContentOffset();
  const double now = RunLoopClock::now();
  UIScrollAxisMotion x = UIScrollAxisMotion::still(at.x);
  UIScrollAxisMotion y = UIScrollAxisMotion::still(at.y);
  if (pagingEnabled_) {
    const CGSize page = bounds().size;
    x = UIScrollAxisMotion::easing(at.x, pageTarget(at.x, speed.x, page.width, low.x, high.x),
                                   kAnimationDuration, now);
    y = UIScrollAxisMotion::easing(at.y, pageTarget(at.y, speed.y, page.height, low.y, high.y),
                                   kAnimationDuration, now);
  } else {
    x = UIScrollAxisMotion::decelerating(at.x, speed.x, decelerationRate_, low.x, high.x, bounces_,
                                         now);
    y = UIScrollAxisMotion::decelerating(at.y, speed.y, decelerationRate_, low.y, high.y, bounces_,
                                         now);
  }
  // Both motions are built before the delegate is told, since only they know whether anything is
  // left to move.
  const bool willDecelerate = !x.isFinished() || !y.isFinished();
  UIDelegateTell(delegate(), "scrollViewDidEndDragging:willDecelerate:",
                 std::static_pointer_cast<UIScrollView>(self()), willDecelerate);
  if (!willDecelerate) {
    // A finished motion may still rest elsewhere: without bouncing, one that starts past an edge
    // stops at that edge at once.
    moveTo({x.positionAt(now), y.positionAt(now)});
    return;
  }
  tell("scrollViewWillBeginDecelerating:");
  startMotion(Motion::decelerating, x, y);
}

void UIScrollView::beginZooming() {
  if (zoomingView() == nullptr) return;
  stopMotion();
  zooming_ = true;
  // A pinch reports its scale relative to its start, so zoomWithScale multiplies this value: 1.5
  // at the start and a pinch of 2 ask for 3.
  pinchStartScale_ = zoomScale_;
  UIDelegateTell(delegate(), "scrollViewWillBeginZooming:withView:",
                 std::static_pointer_cast<UIScrollView>(self()), zoomingView());
}

void UIScrollView::zoomWithScale(double scale, CGPoint anchor) {
  if (!zooming_ || !std::isfinite(scale) || scale <= 0 || !isFinite(anchor)) return;
  applyZoom(pinchStartScale_ * scale, anchor);
}

void UIScrollView::endZooming() {
  if (!zooming_) return;
  zooming_ = false;
  UIDelegateTell(delegate(), "scrollViewDidEndZooming:withView:atScale:",
                 std::static_pointer_cast<UIScrollView>(self()), zoomingView(), zoomScale_);
}

bool UIScrollView::scrollsHorizontally() const {
  // Content that fits has equal limits and moves only if it is set to bounce regardless.
  return alwaysBounceHorizontal_ || maximumContentOffset().x > minimumContentOffset().x;
}

bool UIScrollView::scrollsVertically() const {
  return alwaysBounceVertical_ || maximumContentOffset().y > minimumContentOffset().y;
}

void UIScrollView::moveTo(CGPoint offset) {
  CGRect visible = bounds();
  // An unchanged offset ends here, so ticks of an axis at rest send no scrollViewDidScroll:
  // messages.
  if (visible.origin == offset) return;
  visible.origin = offset;
  setBounds(visible);
  contentOffsetDidChange();
  tell("scrollViewDidScroll:");
}

// Past an edge the content follows the finger less and less: (1 - 1 / (d c / D + 1)) D.
double UIScrollView::rubberBand(double offset, double low, double high, double dimension) const {
  const double edge = std::clamp(offset, low, high);
  const double excess = offset - edge;
  if (excess == 0) return offset;
  // Without bounce, or in bounds of no size, the content stops dead at the edge.
  if (!bounces_ || !(dimension > 0)) return edge;
  const double pulled = std::abs(excess);
  // The result grows with the pull but stays below the dimension: pulled 100 past the edge in 400,
  // the content moves 400 * (1 - 1 / 1.1375), about 48.
  const double band = (1 - 1 / (pulled * kRubberBandFactor / dimension + 1)) * dimension;
  return edge + std::copysign(band, excess);
}

// The page boundary to rest at: the nearest one, or the next one in the flick's direction.
double UIScrollView::pageTarget(double offset, double velocity, double page, double low,
                                double high) const {
  if (!(page > 0)) return std::clamp(offset, low, high);
  double index = std::round(offset / page);
  // floor + 1 rather than ceil, so that a flick from exactly on a boundary still turns the page.
  // With pages of 320 and an offset of 400 (1.25 pages), a slow lift rests at 320, a fast forward
  // one at 640 and a fast backward one at 320.
  if (velocity > kPageFlickVelocity) index = std::floor(offset / page) + 1;
  if (velocity < -kPageFlickVelocity) index = std::ceil(offset / page) - 1;
  return std::clamp(index * page, low, high);
}

void UIScrollView::startMotion(Motion kind, UIScrollAxisMotion x, UIScrollAxisMotion y) {
  // Replaces a motion already running, so that two timers never drive the view together.
  if (frameTimer_ != nullptr) frameTimer_->invalidate();
  motion_ = kind;
  motionX_ = x;
  motionY_ = y;
  decelerating_ = kind == Motion::decelerating;
  WeakRef<UIScrollView> weak = std::static_pointer_cast<UIScrollView>(self());
  frameTimer_ = NSTimer::scheduledTimerWithTimeInterval(kFrameInterval, true, [weak](auto) {
    if (Ref<UIScrollView> view = weak.lock()) view->tick();
  });
}

void UIScrollView::tick() {
  const double now = RunLoopClock::now();
  moveTo({motionX_.positionAt(now), motionY_.positionAt(now)});
  // An axis that finishes early keeps returning its resting position while the other one runs on.
  if (motionX_.isFinished() && motionY_.isFinished()) finishMotion();
}

void UIScrollView::stopMotion() {
  if (frameTimer_ != nullptr) frameTimer_->invalidate();
  frameTimer_ = nullptr;
  motion_ = Motion::none;
  decelerating_ = false;
}

void UIScrollView::finishMotion() {
  // Copied because stopMotion resets motion_. The delegate is told last, so a new motion it starts
  // in reply is not stopped here.
  const Motion finished = motion_;
  stopMotion();
  tell(finished == Motion::decelerating ? "scrollViewDidEndDecelerating:"
                                        : "scrollViewDidEndScrollingAnimation:");
}

Ref<UIView> UIScrollView::zoomingView() const {
  auto self =
      std::static_pointer_cast<UIScrollView>(std::const_pointer_cast<NSObject>(shared_from_this()));
  // A delegate that gives no answer counts as having no view, which turns zooming off.
  return UIDelegateAsk<Ref<UIView>>(delegate(), "viewForZoomingInScrollView:", self)
      .value_or(nullptr);
}

// Scales the zooming view about `anchor` (a point of the content) through its transform, as
// the device does: its bounds keep their size, its frame (and so the content size) follows
// the scale, and the content point under the anchor stays put on screen. The offset is then
// kept inside the new content.
void UIScrollView::applyZoom(double scale, CGPoint anchor) {
  Ref<UIView> view = zoomingView();
  if (view == nullptr) return;
  // The inner max keeps the range valid when the maximum has been set below the minimum; the
  // minimum then wins.
  scale = std::clamp(scale, minimumZoomScale_, std::max(minimumZoomScale_, maximumZoomScale_));
  if (scale == zoomScale_) return;
  const double ratio = scale / zoomScale_;
  const CGPoint offset = contentOffset();
  zoomScale_ = scale;
  view->setTransform(CGAffineTransformMakeScale(scale, scale));
  CGRect frame = view->frame();
  // Scaling about the centre shifts the frame's origin, so the view is put back at the content's
  // top left corner.
  frame.origin = CGPointZero;
  view->setFrame(frame);
  setContentSize(frame.size);
  const CGPoint low = minimumContentOffset();
  const CGPoint high = maximumContentOffset();
  // Keeps the anchor at the same distance from the visible edge. Going from scale 1 to 2 with the
  // anchor at 100 and the offset at 40, it was 60 in; 200 - 60 = 140 leaves it 60 in.
  moveTo({std::clamp(anchor.x * ratio - (anchor.x - offset.x), low.x, high.x),
          std::clamp(anchor.y * ratio - (anchor.y - offset.y), low.y, high.y)});
  tell("scrollViewDidZoom:");
}

void UIScrollView::followPan() {
  Ref<UIView> me = std::static_pointer_cast<UIView>(self());
  switch (pan_->state()) {
    case UIGestureRecognizerStateBegan:
      beginDragging();
      // The finger may already have moved by the time the pan is recognised, so that distance is
      // applied straight away.
      dragWithTranslation(pan_->translationInView(me));
      break;
    case UIGestureRecognizerStateChanged:
      dragWithTranslation(pan_->translationInView(me));
      break;
    case UIGestureRecognizerStateEnded:
      endDraggingWithVelocity(pan_->velocityInView(me));
      break;
    case UIGestureRecognizerStateCancelled:
      // A cancelled pan throws nothing, but still settles on a page or springs back from beyond an
      // edge.
      endDraggingWithVelocity(CGPointZero);
      break;
    default:
      break;
  }
}

void UIScrollView::followPinch() {
  switch (pinch_->state()) {
    case UIGestureRecognizerStateBegan:
      beginZooming();
      // The first scale is applied at once; if beginZooming found no view, zooming_ is still false
      // and the call does nothing.
      [[fallthrough]];
    case UIGestureRecognizerStateChanged:
      zoomWithScale(pinch_->scale(),
                    pinch_->locationInView(std::static_pointer_cast<UIView>(self())));
      break;
    case UIGestureRecognizerStateEnded:
    case UIGestureRecognizerStateCancelled:
      endZooming();
      break;
    default:
      break;
  }
}

void UIScrollView::tell(const char* selector) {
  UIDelegateTell(delegate(), selector, std::static_pointer_cast<UIScrollView>(self()));
}
