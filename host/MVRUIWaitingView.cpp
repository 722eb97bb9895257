/*
 * Shows a dim waiting overlay on a container view, which it holds only weakly. initWithView builds
 * the box, spinner and label and must come before the other calls that touch them; show() then
 * fits the overlay to the container and attaches it. The options are read at the moment of each
 * touch, so replacing them affects a dialog already on screen. A touch goes through
 * hitTest_withEvent first, and only if that keeps it can it reach tapped(), which may close the
 * dialog.
 */
#include "host/MVRUIWaitingView.h"

#include "host/NXPluginParamHelper.h"
#include "platform/graphics/UIColor.h"
#include "platform/graphics/UIFont.h"
#include "platform/objc/ClassBuilder.h"
#include "platform/uikit/UITapGestureRecognizer.h"

OBJC_IMPLEMENT(MVRUIWaitingView) {}

namespace {
constexpr double kSpinnerTop = 20;
constexpr double kSpinnerSize = 37;
constexpr double kTextMargin = 8;
}  // namespace

Ref<MVRUIWaitingView> MVRUIWaitingView::initWithView(const Ref<UIView>& container) {
  initWithFrame(container == nullptr ? CGRectZero : container->bounds());
  container_ = container;
  setBackgroundColor(UIColor::colorWithWhite_alpha(0, 0.25));
  box_ = objc_new<UIView>()->initWithFrame(CGRectMake(0, 0, kBoxWidth, kBoxHeight));
  box_->setBackgroundColor(UIColor::colorWithWhite_alpha(0, 0.8));
  box_->layer()->setCornerRadius(10);
  addSubview(box_);
  spinner_ = objc_new<UIActivityIndicatorView>();
  spinner_->initWithActivityIndicatorStyle(UIActivityIndicatorViewStyleWhiteLarge);
  spinner_->setFrame(
      CGRectMake((kBoxWidth - kSpinnerSize) / 2, kSpinnerTop, kSpinnerSize, kSpinnerSize));
  box_->addSubview(spinner_);
  details_ = objc_new<UILabel>();
  // The text starts at 20 + 37 + 8 = 65, which leaves it 110 - 65 - 8 = 37 points of height in the
  // box.
  const double textTop = kSpinnerTop + kSpinnerSize + kTextMargin;
  details_->initWithFrame(CGRectMake(kTextMargin, textTop, kBoxWidth - 2 * kTextMargin,
                                     kBoxHeight - textTop - kTextMargin));
  details_->setTextColor(UIColor::whiteColor());
  details_->setTextAlignment(NSTextAlignmentCenter);
  details_->setFont(UIFont::systemFontOfSize(14));
  box_->addSubview(details_);

  auto tap = objc_new<UITapGestureRecognizer>();
  // This view owns the recogniser and so its handler; a strong capture would keep the view alive
  // for good.
  WeakRef<MVRUIWaitingView> weak = std::static_pointer_cast<MVRUIWaitingView>(shared_from_this());
  tap->addHandler([weak](const Ref<UIGestureRecognizer>& recognizer) {
    Ref<MVRUIWaitingView> me = weak.lock();
    if (me != nullptr && recognizer->state() == UIGestureRecognizerStateRecognized) me->tapped();
  });
  addGestureRecognizer(tap);
  return std::static_pointer_cast<MVRUIWaitingView>(shared_from_this());
}

void MVRUIWaitingView::setDetailsLabelText(const std::string& text) {
  details_->setText(text);
}

bool MVRUIWaitingView::isModal() const {
  return NXPluginParamHelper::getBoolValueInDict_forKey_defalut(options_, "modal", true);
}

void MVRUIWaitingView::show(bool) {
  Ref<UIView> container = container_.lock();
  // A container that has gone away, or was null from the start, makes show() do nothing.
  if (container == nullptr) return;
  // The size is taken again at each show, as the container may have changed since initWithView.
  autoLayout(container->bounds());
  if (superview() != container)
    container->addSubview(std::static_pointer_cast<UIView>(shared_from_this()));
  spinner_->startAnimating();
}

void MVRUIWaitingView::autoLayout(CGRect bounds) {
  setFrame(bounds);
  // In bounds of 390 by 844 the box lands at (125, 367).
  box_->setFrame(CGRectMake((bounds.size.width - kBoxWidth) / 2,
                            (bounds.size.height - kBoxHeight) / 2, kBoxWidth, kBoxHeight));
}

// A dialog that is not modal lets taps outside its box reach what is below, unless a tap
// closes it.
Ref<UIView> MVRUIWaitingView::hitTest_withEvent(CGPoint point, const Ref<UIEvent>& event) {
  Ref<UIView> hit = UIView::hitTest_withEvent(point, event);
  const bool closesOnTap =
      NXPluginParamHelper::getBoolValueInDict_forKey_defalut(options_, "closeOnTap", false);
  // The hit is this view itself only when no subview took the point, so touches on the box are
  // kept even in a dialog that is not modal. Returning null makes UIKit go on to the views below.
  if (hit.get() == this && !isModal() && !closesOnTap) return nullptr;
  return hit;
}

void MVRUIWaitingView::tapped() {
  if (!NXPluginParamHelper::getBoolValueInDict_forKey_defalut(options_, "closeOnTap", false)) {
    return;
  }
  spinner_->stopAnimating();
  Ref<NSObject> held = delegate_.lock();
  // Removal from the superview may drop the last owning reference, so the view holds itself until
  // the delegate has been called.
  Ref<NSObject> me = shared_from_this();
  removeFromSuperview();
  if (auto* delegate = dynamic_cast<MVRUIWaitingViewDelegate*>(held.get())) {
    delegate->hudWasHidden(me);
  }
}
