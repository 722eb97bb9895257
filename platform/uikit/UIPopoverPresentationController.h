#pragma once

#include "platform/uikit/UIModalPresentation.h"
#include "platform/uikit/UIView.h"

class UIViewController;

// The device's values.
using UIPopoverArrowDirection = unsigned long;
inline constexpr UIPopoverArrowDirection UIPopoverArrowDirectionUp = 1UL << 0;
inline constexpr UIPopoverArrowDirection UIPopoverArrowDirectionDown = 1UL << 1;
inline constexpr UIPopoverArrowDirection UIPopoverArrowDirectionLeft = 1UL << 2;
inline constexpr UIPopoverArrowDirection UIPopoverArrowDirectionRight = 1UL << 3;
inline constexpr UIPopoverArrowDirection UIPopoverArrowDirectionAny = 15;
inline constexpr UIPopoverArrowDirection UIPopoverArrowDirectionUnknown = ~0UL;

// What places a controller presented as a popover: next to its source rectangle (in the source
// view's space, the whole view when unset), on the side of the first permitted arrow direction
// with room for it (up: below the source), over a clear view that takes taps outside it.
//
// The delegate (weak) is asked, with the controller as the argument:
// "adaptivePresentationStyleForPresentationController:" ("q@:@") on a phone, where a popover
// becomes full screen unless it answers UIModalPresentationNone (or another style);
// "prepareForPopoverPresentation:" once before it shows; on a tap outside
// "popoverPresentationControllerShouldDismissPopover:" and "presentationControllerShouldDismiss:"
// ("B@:@", either may refuse), then, once dismissed,
// "popoverPresentationControllerDidDismissPopover:" and "presentationControllerDidDismiss:". A
// dismissal in code tells the delegate nothing. Main thread only.
class UIPopoverPresentationController : public NSObject {
  OBJC_CLASS(UIPopoverPresentationController, NSObject);

  static Ref<UIPopoverPresentationController> forController(const Ref<UIViewController>& presented);

  Ref<UIViewController> presentedViewController() const { return presented_.lock(); }
  Ref<UIView> sourceView() const { return sourceView_.lock(); }
  void setSourceView(const Ref<UIView>& view) { sourceView_ = view; }
  CGRect sourceRect() const { return sourceRect_; }
  void setSourceRect(CGRect rect);
  UIPopoverArrowDirection permittedArrowDirections() const { return permitted_; }
  // Anything with no direction bit is taken as any direction.
  void setPermittedArrowDirections(UIPopoverArrowDirection directions);
  // Where the arrow points once shown; unknown before, or with no source view.
  UIPopoverArrowDirection arrowDirection() const { return arrowDirection_; }
  Ref<NSObject> delegate() const { return delegate_.lock(); }
  void setDelegate(const Ref<NSObject>& delegate) { delegate_ = delegate; }

  // The style the presentation takes on this device: a popover on a tablet; on a phone what the
  // delegate asks for, full screen by default.
  UIModalPresentationStyle adaptedStyle();
  // Puts the tap catcher over the window and answers the popover's frame in it, of `content`
  // (a side that is not positive takes the default) kept inside the window's margins.
  CGRect showInWindow(const Ref<UIView>& window, CGSize content);
  // Takes the tap catcher away (the presented view is its controller's to remove).
  void hide();
  // A tap outside the popover: asks the delegate, then dismisses and tells it.
  void tapOutside();

  static constexpr CGSize kDefaultContentSize{320, 480};
  static constexpr double kArrowHeight = 13;
  static constexpr double kMargin = 10;

 private:
  CGRect sourceInWindow(const Ref<UIView>& window) const;
  CGRect place(CGRect window, CGRect source, CGSize content);
  bool delegateAllows(const char* selector);
  void tellDelegate(const char* selector);

  WeakRef<UIViewController> presented_;
  WeakRef<UIView> sourceView_;
  CGRect sourceRect_{};
  bool sourceRectSet_ = false;
  UIPopoverArrowDirection permitted_ = UIPopoverArrowDirectionAny;
  UIPopoverArrowDirection arrowDirection_ = UIPopoverArrowDirectionUnknown;
  WeakRef<NSObject> delegate_;
  Ref<UIView> tapCatcher_;
};
