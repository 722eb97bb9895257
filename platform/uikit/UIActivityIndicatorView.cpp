/*
 * Tracks whether a spinner is animating and derives its visibility from that and
 * hidesWhenStopped_. The style fixes the size, so both initialisers lead to
 * setActivityIndicatorViewStyle when no size is given. Its methods are open to scripts, so a style
 * is checked before it is stored.
 */
#include "platform/uikit/UIActivityIndicatorView.h"

OBJC_IMPLEMENT(UIActivityIndicatorView) {
  using A = UIActivityIndicatorView;
  builder.scriptVisible()
      .scriptMethod<&A::initWithActivityIndicatorStyle>("initWithActivityIndicatorStyle:")
      .scriptMethod<&A::activityIndicatorViewStyle>("activityIndicatorViewStyle")
      .scriptMethod<&A::setActivityIndicatorViewStyle>("setActivityIndicatorViewStyle:")
      .scriptMethod<&A::startAnimating>("startAnimating")
      .scriptMethod<&A::stopAnimating>("stopAnimating")
      .scriptMethod<&A::isAnimating>("isAnimating")
      .scriptMethod<&A::hidesWhenStopped>("hidesWhenStopped")
      .scriptMethod<&A::setHidesWhenStopped>("setHidesWhenStopped:")
      .scriptMethod<&A::color>("color")
      .scriptMethod<&A::setColor>("setColor:");
}

namespace {
bool isLarge(UIActivityIndicatorViewStyle style) {
  return style == UIActivityIndicatorViewStyleWhiteLarge ||
         style == UIActivityIndicatorViewStyleLarge;
}

bool isKnown(UIActivityIndicatorViewStyle style) {
  // The older styles form one run of values and are tested as a range; the other two are compared
  // one by one.
  return (style >= UIActivityIndicatorViewStyleWhiteLarge &&
          style <= UIActivityIndicatorViewStyleGray) ||
         style == UIActivityIndicatorViewStyleMedium || style == UIActivityIndicatorViewStyleLarge;
}
}  // namespace

Ref<UIView> UIActivityIndicatorView::initWithFrame(CGRect frame) {
  UIView::initWithFrame(frame);
  // A frame with a size of its own keeps it; only an empty one takes the size of the current
  // style.
  if (frame.size == CGSizeZero) setActivityIndicatorViewStyle(style_);
  // Nothing animates yet, so the view stays out of sight until startAnimating.
  setHidden(true);
  return std::static_pointer_cast<UIView>(self());
}

Ref<UIActivityIndicatorView> UIActivityIndicatorView::initWithActivityIndicatorStyle(
    UIActivityIndicatorViewStyle style) {
  // Runs first, so an unknown style below still leaves a view with a valid size.
  initWithFrame(CGRectZero);
  setActivityIndicatorViewStyle(style);
  return std::static_pointer_cast<UIActivityIndicatorView>(self());
}

void UIActivityIndicatorView::setActivityIndicatorViewStyle(UIActivityIndicatorViewStyle style) {
  if (!isKnown(style)) return;
  style_ = style;
  const double side = isLarge(style) ? 37 : 20;
  // Only the origin is kept: going from 20 to 37 points grows the view right and down, not around
  // its centre, and replaces any size set before.
  setFrame({frame().origin, {side, side}});
}

void UIActivityIndicatorView::startAnimating() {
  animating_ = true;
  setHidden(false);
}

void UIActivityIndicatorView::stopAnimating() {
  animating_ = false;
  // With hidesWhenStopped_ off, a stopped spinner stays visible.
  if (hidesWhenStopped_) setHidden(true);
}

void UIActivityIndicatorView::setHidesWhenStopped(bool hides) {
  hidesWhenStopped_ = hides;
  // Takes effect at once on a stopped spinner, even showing one that was hidden; a running one is
  // left visible until it stops.
  if (!animating_) setHidden(hides);
}
