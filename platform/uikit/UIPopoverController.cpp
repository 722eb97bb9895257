/*
 * Presenting puts two sibling views on the key window, a clear layer as large as the window and
 * above it a panel holding the content's view, then works out the panel's frame from the anchor.
 * Both views are created together and dropped together, so a null panel_ stands for the hidden
 * state. A tap on the layer goes through the same dismissal as a call from code and then sends the
 * delegate message. Presenting does nothing until a content controller has been given.
 */
#include "platform/uikit/UIPopoverController.h"

#include <algorithm>

#include "platform/graphics/UIColor.h"
#include "platform/objc/ClassBuilder.h"
#include "platform/objc/MessageSend.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UITapGestureRecognizer.h"
#include "platform/uikit/UIWindow.h"

OBJC_IMPLEMENT(UIPopoverController) {
  builder
      .method<&UIPopoverController::initWithContentViewController>("initWithContentViewController:")
      .method<&UIPopoverController::contentViewController>("contentViewController")
      .method<&UIPopoverController::delegate>("delegate")
      .method<&UIPopoverController::setDelegate>("setDelegate:")
      .method<&UIPopoverController::isPopoverVisible>("isPopoverVisible")
      .method<&UIPopoverController::dismissPopoverAnimated>("dismissPopoverAnimated:");
}

namespace {

// Room kept between the panel and the window's edges.
constexpr double kEdge = 8;

}  // namespace

Ref<UIPopoverController> UIPopoverController::initWithContentViewController(
    const Ref<UIViewController>& content) {
  content_ = content;
  return std::static_pointer_cast<UIPopoverController>(shared_from_this());
}

void UIPopoverController::setPopoverContentSize(CGSize size) {
  // Read only while placing, so a popover already on screen keeps its size until it is presented
  // again.
  if (size.width > 0 && size.height > 0) contentSize_ = size;
}

CGRect UIPopoverController::panelFrame() const {
  return panel_ == nullptr ? CGRect{} : panel_->frame();
}

// Below the anchor for an upward arrow, above it for a downward one, beside it for the
// sideways ones, in the first permitted direction with room; clamped inside the window.
CGRect UIPopoverController::place(CGRect anchor, CGRect bounds,
                                  UIPopoverArrowDirection directions) {
  // The panel shrinks rather than overrun the margins: in a window 320 wide, the default width of
  // 320 becomes 304.
  const double width = std::min(contentSize_.width, bounds.size.width - 2 * kEdge);
  const double height = std::min(contentSize_.height, bounds.size.height - 2 * kEdge);
  const double centreX = CGRectGetMidX(anchor) - width / 2;
  const double centreY = CGRectGetMidY(anchor) - height / 2;
  struct Option {
    UIPopoverArrowDirection arrow;
    CGRect frame;
    bool fits;
  };
  const Option options[] = {
      {UIPopoverArrowDirectionUp, CGRectMake(centreX, CGRectGetMaxY(anchor), width, height),
       CGRectGetMaxY(anchor) + height <= bounds.size.height - kEdge},
      {UIPopoverArrowDirectionDown, CGRectMake(centreX, anchor.origin.y - height, width, height),
       anchor.origin.y - height >= kEdge},
      {UIPopoverArrowDirectionLeft, CGRectMake(CGRectGetMaxX(anchor), centreY, width, height),
       CGRectGetMaxX(anchor) + width <= bounds.size.width - kEdge},
      {UIPopoverArrowDirectionRight, CGRectMake(anchor.origin.x - width, centreY, width, height),
       anchor.origin.x - width >= kEdge},
  };
  const Option* chosen = nullptr;
  for (const Option& option : options) {
    if ((directions & option.arrow) == 0) continue;
    // The first permitted direction stays as the fallback when none fits; the clamp below then
    // pushes the panel inside the window, where it may cover the anchor.
    if (chosen == nullptr) chosen = &option;
    if (option.fits) {
      chosen = &option;
      break;
    }
  }
  if (chosen == nullptr) chosen = &options[0];
  arrow_ = chosen->arrow;
  CGRect frame = chosen->frame;
  // Because width and height were capped above, the upper limit never drops below kEdge, which
  // std::clamp requires.
  frame.origin.x = std::clamp(frame.origin.x, kEdge, bounds.size.width - kEdge - width);
  frame.origin.y = std::clamp(frame.origin.y, kEdge, bounds.size.height - kEdge - height);
  return frame;
}

void UIPopoverController::presentPopoverFromRect_inView_permittedArrowDirections_animated(
    CGRect rect, const Ref<UIView>& view, UIPopoverArrowDirection directions, bool) {
  Ref<UIWindow> window = UIApplication::sharedApplication()->keyWindow();
  if (window == nullptr || content_ == nullptr) return;
  // The panel is a child of the window, so the anchor has to be in window coordinates before it is
  // compared with the window's bounds.
  const CGRect anchor = view == nullptr ? rect : view->convertRect_toView(rect, window);
  // Built once per showing; presenting again while visible reuses both views and only places the
  // panel anew.
  if (shield_ == nullptr) {
    shield_ = objc_new<UIView>()->initWithFrame(window->bounds());
    shield_->setBackgroundColor(UIColor::clearColor());
    auto tap = objc_new<UITapGestureRecognizer>();
    // This object owns the shield, which owns the recognizer and its handler, so a strong
    // reference here would form a cycle that keeps all of them alive.
    WeakRef<UIPopoverController> weak =
        std::static_pointer_cast<UIPopoverController>(shared_from_this());
    tap->addHandler([weak](const Ref<UIGestureRecognizer>& recognizer) {
      auto popover = weak.lock();
      if (popover && recognizer->state() == UIGestureRecognizerStateEnded) popover->tappedOutside();
    });
    shield_->addGestureRecognizer(tap);
    panel_ = objc_new<UIView>();
    panel_->setClipsToBounds(true);
    panel_->addSubview(content_->view());
  }
  // The shield goes in before the panel, so the panel lies on top and touches inside it do not
  // count as outside taps.
  window->addSubview(shield_);
  window->addSubview(panel_);
  panel_->setFrame(
      place(anchor, window->bounds(),
            directions & UIPopoverArrowDirectionAny ? directions : UIPopoverArrowDirectionAny));
  // Uses the panel's bounds, whose size is known only once its frame is set.
  content_->view()->setFrame(panel_->bounds());
}

void UIPopoverController::dismissPopoverAnimated(bool) {
  if (panel_ == nullptr) return;
  panel_->removeFromSuperview();
  shield_->removeFromSuperview();
  // Asking for the view could load it just to remove it, hence the isViewLoaded test.
  if (content_ != nullptr && content_->isViewLoaded()) content_->view()->removeFromSuperview();
  panel_ = nullptr;
  shield_ = nullptr;
}

void UIPopoverController::tappedOutside() {
  // Keeps this object alive through the message, since the delegate may drop its last other
  // reference. Dismissal comes first, so the delegate already sees the popover as hidden.
  auto self = shared_from_this();
  dismissPopoverAnimated(true);
  objc_msgSend(delegate_.lock(), sel_registerName("popoverControllerDidDismissPopover:"), self);
}
