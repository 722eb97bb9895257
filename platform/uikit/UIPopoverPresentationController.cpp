/*
 * Computes where a popover goes and handles the taps that close it; the frame is returned to the
 * caller and not applied here. Showing tells the delegate first, then lays the tap catcher over
 * the window, and finally picks a side of the source and records the arrow direction. A tap on the
 * catcher asks the delegate for permission and starts a dismissal on the presented controller,
 * whose completion sends the closing messages. The presented controller, source view and delegate
 * are all held weakly, so each may be gone by the time it is needed.
 */
#include "platform/uikit/UIPopoverPresentationController.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "platform/uikit/UIDelegateSend.h"
#include "platform/uikit/UIDeviceSettings.h"
#include "platform/uikit/UITapGestureRecognizer.h"
#include "platform/uikit/UIViewController.h"

OBJC_IMPLEMENT(UIPopoverPresentationController) {
  using P = UIPopoverPresentationController;
  builder.method<&P::presentedViewController>("presentedViewController")
      .method<&P::sourceView>("sourceView")
      .method<&P::setSourceView>("setSourceView:")
      .method<&P::sourceRect>("sourceRect")
      .method<&P::setSourceRect>("setSourceRect:")
      .method<&P::permittedArrowDirections>("permittedArrowDirections")
      .method<&P::setPermittedArrowDirections>("setPermittedArrowDirections:")
      .method<&P::arrowDirection>("arrowDirection")
      .method<&P::delegate>("delegate")
      .method<&P::setDelegate>("setDelegate:");
}

namespace {
// One side of the source: the arrow that points back at it and the room there.
struct Side {
  UIPopoverArrowDirection arrow;
  // Negative when the source reaches past the margin on that side.
  double room;    // along the axis away from the source
  bool vertical;  // below or above the source
};

// Centres `length` on `centre`, then keeps it between low and high. With centre 30, length 320 and
// limits 10 and 758, the start of -130 becomes 10. A length greater than the range starts at low,
// and the inner max keeps the limits in the order std::clamp needs.
double clampAlong(double centre, double length, double low, double high) {
  return std::clamp(centre - length / 2, low, std::max(low, high - length));
}
}  // namespace

Ref<UIPopoverPresentationController> UIPopoverPresentationController::forController(
    const Ref<UIViewController>& presented) {
  auto made = objc_new<UIPopoverPresentationController>();
  made->presented_ = presented;
  return made;
}

void UIPopoverPresentationController::setSourceRect(CGRect rect) {
  for (double v : {rect.origin.x, rect.origin.y, rect.size.width, rect.size.height}) {
    // One infinite or NaN value refuses the whole rectangle and keeps the previous one, as such
    // values would upset the comparisons made in placing.
    if (!std::isfinite(v)) return;
  }
  sourceRect_ = rect;
  // Tells a rectangle set to zero, which points at a spot, from one never set, which stands for
  // the whole source view.
  sourceRectSet_ = true;
}

void UIPopoverPresentationController::setPermittedArrowDirections(
    UIPopoverArrowDirection directions) {
  // Drops unknown bits, so 16 becomes 0 and then any direction. permitted_ therefore always has a
  // usable bit, which place() relies on to find a side.
  directions &= UIPopoverArrowDirectionAny;
  permitted_ = directions == 0 ? UIPopoverArrowDirectionAny : directions;
}

UIModalPresentationStyle UIPopoverPresentationController::adaptedStyle() {
  if (UIDeviceSettings::current().idiom == UIUserInterfaceIdiomPad) {
    return UIModalPresentationPopover;
  }
  const auto me = std::static_pointer_cast<UIPopoverPresentationController>(self());
  const UIModalPresentationStyle asked =
      UIDelegateAsk<long>(delegate(), "adaptivePresentationStyleForPresentationController:", me)
          .value_or(UIModalPresentationFullScreen);
  // Answering none means no adaptation, so the popover stays a popover on the phone too.
  if (asked == UIModalPresentationNone || asked == UIModalPresentationPopover) {
    return UIModalPresentationPopover;
  }
  // The answer is a plain number from the delegate, so values that name no style are caught here
  // before they reach the caller.
  if (asked == UIModalPresentationAutomatic || !UIModalPresentation::isValid(asked)) {
    return UIModalPresentationFullScreen;
  }
  return asked;
}

CGRect UIPopoverPresentationController::showInWindow(const Ref<UIView>& window, CGSize content) {
  // Sent before anything is read, so a source or arrow directions set by the delegate in response
  // still count for this showing.
  tellDelegate("prepareForPopoverPresentation:");
  // Removes the catcher of an earlier showing, which would otherwise stay in the window with
  // nothing left to refer to it.
  hide();
  tapCatcher_ = objc_new<UIView>();
  tapCatcher_->setFrame(window->bounds());
  tapCatcher_->setBackgroundColor(UIColor::clearColor());
  // Weak because this object owns the catcher, and through it the recognizer and this handler.
  WeakRef<UIPopoverPresentationController> weak =
      std::static_pointer_cast<UIPopoverPresentationController>(self());
  auto tap = objc_new<UITapGestureRecognizer>();
  tap->addHandler([weak](const Ref<UIGestureRecognizer>& recognizer) {
    Ref<UIPopoverPresentationController> popover = weak.lock();
    if (popover != nullptr && recognizer->state() == UIGestureRecognizerStateEnded) {
      popover->tapOutside();
    }
  });
  tapCatcher_->addGestureRecognizer(tap);
  window->addSubview(tapCatcher_);
  // Written as a negated test so that NaN fails too. One bad side replaces the whole size: 0 by
  // 600 becomes 320 by 480.
  if (!(content.width > 0) || !(content.height > 0)) content = kDefaultContentSize;
  const CGRect bounds = window->bounds();
  if (sourceView() != nullptr) return place(bounds, sourceInWindow(window), content);
  // Nothing to point at: centred, with no arrow.
  arrowDirection_ = UIPopoverArrowDirectionUnknown;
  // The max keeps the size from going negative in a window narrower or shorter than both margins
  // together.
  const CGSize size{std::min(content.width, std::max(0.0, bounds.size.width - 2 * kMargin)),
                    std::min(content.height, std::max(0.0, bounds.size.height - 2 * kMargin))};
  return {{CGRectGetMidX(bounds) - size.width / 2, CGRectGetMidY(bounds) - size.height / 2}, size};
}

void UIPopoverPresentationController::hide() {
  if (tapCatcher_ != nullptr) tapCatcher_->removeFromSuperview();
  tapCatcher_ = nullptr;
}

void UIPopoverPresentationController::tapOutside() {
  Ref<UIViewController> presented = presentedViewController();
  // A controller already gone or no longer presented ends here, so a late tap asks the delegate
  // nothing.
  if (presented == nullptr || presented->presentingViewController() == nullptr) return;
  // A refusal from the first question skips the second.
  if (!delegateAllows("popoverPresentationControllerShouldDismissPopover:") ||
      !delegateAllows("presentationControllerShouldDismiss:")) {
    return;
  }
  // The completion may run after the controller has let go of this object, so the block holds it
  // until both messages are sent.
  auto keep = std::static_pointer_cast<UIPopoverPresentationController>(self());
  presented->dismissViewControllerAnimated_completion(true, [keep] {
    keep->tellDelegate("popoverPresentationControllerDidDismissPopover:");
    keep->tellDelegate("presentationControllerDidDismiss:");
  });
}

CGRect UIPopoverPresentationController::sourceInWindow(const Ref<UIView>& window) const {
  Ref<UIView> source = sourceView();
  // Needs a live source view; showInWindow checks for one before calling.
  return source->convertRect_toView(sourceRectSet_ ? sourceRect_ : source->bounds(), window);
}

// The first permitted side (up, down, left, right) with room for the whole popover; when none
// has, the one with the most room, the popover shortened to it. Across, it is centred on the
// source and kept inside the margins.
CGRect UIPopoverPresentationController::place(CGRect window, CGRect source, CGSize content) {
  const double low_x = window.origin.x + kMargin;
  const double high_x = CGRectGetMaxX(window) - kMargin;
  const double low_y = window.origin.y + kMargin;
  const double high_y = CGRectGetMaxY(window) - kMargin;
  // The order is the order of preference. In a window 768 high with the source's bottom at 100,
  // the room below is 758 - 113 = 645, enough for the default height of 480.
  const std::array<Side, 4> sides{{
      {UIPopoverArrowDirectionUp, high_y - (CGRectGetMaxY(source) + kArrowHeight), true},
      {UIPopoverArrowDirectionDown, CGRectGetMinY(source) - kArrowHeight - low_y, true},
      {UIPopoverArrowDirectionLeft, high_x - (CGRectGetMaxX(source) + kArrowHeight), false},
      {UIPopoverArrowDirectionRight, CGRectGetMinX(source) - kArrowHeight - low_x, false},
  }};
  const Side* chosen = nullptr;
  for (const Side& side : sides) {
    if ((permitted_ & side.arrow) == 0) continue;
    const double needed = side.vertical ? content.height : content.width;
    if (side.room >= needed) {
      chosen = &side;
      break;
    }
    // A strict comparison, so on equal room the earlier side wins.
    if (chosen == nullptr || side.room > chosen->room) chosen = &side;
  }
  arrowDirection_ = chosen->arrow;
  // Negative room becomes zero, since a size must not be negative.
  const double room = std::max(0.0, chosen->room);
  CGSize size{std::min(content.width, std::max(0.0, high_x - low_x)),
              std::min(content.height, std::max(0.0, high_y - low_y))};
  CGPoint origin{};
  if (chosen->vertical) {
    // Shortened before the origin is worked out, because above the source the origin depends on
    // the height. With the source's top at 400 the room is 377, so a height of 480 becomes 377 and
    // y is 400 - 13 - 377 = 10, right on the margin.
    size.height = std::min(size.height, room);
    origin.x = clampAlong(CGRectGetMidX(source), size.width, low_x, high_x);
    origin.y = chosen->arrow == UIPopoverArrowDirectionUp
                   ? CGRectGetMaxY(source) + kArrowHeight
                   : CGRectGetMinY(source) - kArrowHeight - size.height;
  } else {
    size.width = std::min(size.width, room);
    origin.y = clampAlong(CGRectGetMidY(source), size.height, low_y, high_y);
    origin.x = chosen->arrow == UIPopoverArrowDirectionLeft
                   ? CGRectGetMaxX(source) + kArrowHeight
                   : CGRectGetMinX(source) - kArrowHeight - size.width;
  }
  return {origin, size};
}

bool UIPopoverPresentationController::delegateAllows(const char* selector) {
  // A question left without an answer counts as permission.
  return UIDelegateAsk<bool>(delegate(), selector,
                             std::static_pointer_cast<UIPopoverPresentationController>(self()))
      .value_or(true);
}

void UIPopoverPresentationController::tellDelegate(const char* selector) {
  UIDelegateTell(delegate(), selector,
                 std::static_pointer_cast<UIPopoverPresentationController>(self()));
}
