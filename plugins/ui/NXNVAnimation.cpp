/*
 * Plays a page transition by moving view frames. The factory stores the views and options, `start`
 * notes where the views stand, and one of two routines sets the opening frames and animates from
 * them. The noted frames are what the end of the animation and `clearAnimation` work from. The end
 * is told through a weak reference, so the caller must keep the returned object: once it is
 * released the completion does not run.
 */
#include "plugins/ui/NXNVAnimation.h"

#include <algorithm>

#include "platform/graphics/UIColor.h"
#include "platform/objc/ClassBuilder.h"
#include "platform/uikit/CALayer.h"
#include "platform/uikit/UIView.h"

OBJC_IMPLEMENT(NXNVAnimation) {}

Ref<NXNVAnimation> NXNVAnimation::beginAnimationView_withOtherView_withOptions_withComplete(
    Ref<UIView> topView, Ref<UIView> bottomView, NXNVAnimationOptions options,
    Completion complete) {
  auto animation = objc_new<NXNVAnimation>();
  // `startTwoViews` uses the top view without testing it, so a type that needs one must not reach
  // it with null.
  if (topView == nullptr && options.type == NXNVAnimationOptions::kCover) {
    options.type = NXNVAnimationOptions::kSlideIn;
  } else if (topView == nullptr && options.type == NXNVAnimationOptions::kUncover) {
    options.type = NXNVAnimationOptions::kSlideOut;
  }
  animation->topView_ = std::move(topView);
  animation->bottomView_ = std::move(bottomView);
  animation->options_ = options;
  animation->completionBlock_ = std::move(complete);
  animation->start();
  return animation;
}

NXNVAnimation::~NXNVAnimation() {
  clearAnimation();
}

void NXNVAnimation::start() {
  // With no bottom view nothing starts and the completion is not called.
  if (bottomView_ == nullptr) return;
  // The frames are read before either routine moves a view; read later, they would be the opening
  // positions.
  finallyBVRect_ = bottomView_->frame();
  if (topView_ != nullptr) finallyTPRect_ = topView_->frame();
  if (options_.type == NXNVAnimationOptions::kSlideIn ||
      options_.type == NXNVAnimationOptions::kSlideOut) {
    startSlide();
  } else {
    startTwoViews();
  }
}

std::function<void(bool)> NXNVAnimation::whenFinished() {
  // A strong reference here would keep the object alive until the animation ends and put off the
  // clearing that its release brings.
  WeakRef<NXNVAnimation> weak = std::static_pointer_cast<NXNVAnimation>(self());
  return [weak](bool) {
    if (auto animation = weak.lock()) animation->finished();
  };
}

void NXNVAnimation::startSlide() {
  // One full width to the right: a frame at x 0 and 320 wide goes to x 320.
  const CGRect away = CGRectOffset(finallyBVRect_, finallyBVRect_.size.width, 0);
  const Ref<UIView> bottom = bottomView_;
  // The view is placed outside first and then animated to its own frame. A duration of 0.3 s runs
  // for 0.22 s once the lead is taken off.
  if (options_.type == NXNVAnimationOptions::kSlideIn) {
    bottom->setFrame(away);
    // Never a negative time: a slide-in shorter than the lead ends at once.
    UIView::animateWithDuration_delay_options_animations_completion(
        std::max(0.0, options_.duration - kSlideInLead), 0, UIViewAnimationOptionCurveEaseOut,
        [bottom, frame = finallyBVRect_] { bottom->setFrame(frame); }, whenFinished());
    return;
  }
  // `finished` does not move the bottom view back after a slide-out; it stays on the right until
  // the animation is cleared.
  UIView::animateWithDuration_delay_options_animations_completion(
      options_.duration, 0, UIViewAnimationOptionCurveEaseOut,
      [bottom, away] { bottom->setFrame(away); }, whenFinished());
}

void NXNVAnimation::startTwoViews() {
  const bool uncover = options_.type == NXNVAnimationOptions::kUncover;
  dimmingView_ = objc_new<UIView>();
  // The dimming view is a child of the bottom view, so it takes the bounds, not the frame, and
  // moves along with it.
  dimmingView_->setFrame(bottomView_->bounds());
  dimmingView_->setBackgroundColor(UIColor::blackColor());
  // An uncover starts dark and fades to clear; a cover goes the other way.
  dimmingView_->setAlpha(uncover ? kDimmedAlpha : 0);
  bottomView_->addSubview(dimmingView_);
  const Ref<UIView> top = topView_, bottom = bottomView_, dimming = dimmingView_;
  const CGRect bottomFinal = finallyBVRect_, topFinal = finallyTPRect_;
  if (uncover) {
    // At a width of 320 the bottom view starts 80 points to the left and moves back while the top
    // view leaves.
    bottom->setFrame(CGRectOffset(bottomFinal, -bottomFinal.size.width / 4, 0));
    UIView::animateWithDuration_delay_options_animations_completion(
        options_.duration, 0, UIViewAnimationOptionCurveEaseOut,
        [=] {
          bottom->setFrame(bottomFinal);
          // The top view ends with its left edge on the bottom view's right edge, keeping its own
          // height and size.
          top->setFrame(CGRectMake(bottomFinal.origin.x + bottomFinal.size.width, topFinal.origin.y,
                                   topFinal.size.width, topFinal.size.height));
          dimming->setAlpha(0);
        },
        whenFinished());
    return;
  }
  top->setFrame(CGRectOffset(topFinal, topFinal.size.width, 0));
  UIView::animateWithDuration_delay_options_animations_completion(
      options_.duration, 0, UIViewAnimationOptionCurveEaseOut,
      [=] {
        bottom->setFrame(CGRectOffset(bottom->frame(), -bottom->bounds().size.width / 4, 0));
        top->setFrame(topFinal);
        dimming->setAlpha(kDimmedAlpha);
      },
      whenFinished());
}

void NXNVAnimation::finished() {
  // Clearing sets `bottomView_` to null, so an end told after it does nothing.
  if (bottomView_ == nullptr) return;
  if (topView_ != nullptr) {
    topView_->setFrame(finallyTPRect_);
    // A covered view leaves the screen to the left.
    if (options_.type == NXNVAnimationOptions::kCover) {
      // The animation left the bottom view a quarter to the left; a full width more takes a
      // 320-point view from -80 to -400.
      bottomView_->setFrame(
          CGRectOffset(bottomView_->frame(), -bottomView_->bounds().size.width, 0));
    }
  }
  if (completionBlock_) completionBlock_(std::static_pointer_cast<NXNVAnimation>(self()));
}

void NXNVAnimation::restore(const Ref<UIView>& view, CGRect frame, bool hidden, bool inSuperview) {
  if (view == nullptr) return;
  // Only hides: a view that was not hidden before is left as it is.
  if (hidden) view->setHidden(true);
  view->setFrame(frame);
  if (!inSuperview) view->removeFromSuperview();
}

void NXNVAnimation::clearAnimation() {
  // The frames go back while the views are still held. A second call, such as the destructor's
  // after an explicit clear, finds null views and skips them.
  restore(topView_, finallyTPRect_, topViewHidden_, topViewInSuperview_);
  restore(bottomView_, finallyBVRect_, bottomViewHidden_, bottomViewInSuperview_);
  for (const auto& view : {topView_, bottomView_, dimmingView_}) {
    if (view != nullptr) view->layer()->removeAllAnimations();
  }
  // The darkening belongs to the animation, not to the page's view.
  if (dimmingView_ != nullptr) dimmingView_->removeFromSuperview();
  topView_ = nullptr;
  bottomView_ = nullptr;
  dimmingView_ = nullptr;
  completionBlock_ = nullptr;
  options_ = NXNVAnimationOptions();
}
