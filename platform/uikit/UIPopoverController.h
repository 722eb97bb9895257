#pragma once

#include "platform/uikit/UIView.h"
#include "platform/uikit/UIViewController.h"

using UIPopoverArrowDirection = unsigned long;
inline constexpr UIPopoverArrowDirection UIPopoverArrowDirectionUp = 1;
inline constexpr UIPopoverArrowDirection UIPopoverArrowDirectionDown = 2;
inline constexpr UIPopoverArrowDirection UIPopoverArrowDirectionLeft = 4;
inline constexpr UIPopoverArrowDirection UIPopoverArrowDirectionRight = 8;
inline constexpr UIPopoverArrowDirection UIPopoverArrowDirectionAny = 15;

// A tablet's floating panel: the content controller's view in a panel of
// `popoverContentSize` next to an anchor rectangle, over a clear layer that covers the window.
// A tap outside the panel closes it and tells the delegate (weak)
// popoverControllerDidDismissPopover: ("v@:@"); closing it in code tells nobody. The panel
// sits below the anchor for an upward arrow when it fits, else above it, else beside it,
// always inside the window. Main thread only.
class UIPopoverController : public NSObject {
  OBJC_CLASS(UIPopoverController, NSObject);

  Ref<UIPopoverController> initWithContentViewController(const Ref<UIViewController>& content);

  Ref<UIViewController> contentViewController() const { return content_; }
  Ref<NSObject> delegate() const { return delegate_.lock(); }
  void setDelegate(const Ref<NSObject>& delegate) { delegate_ = delegate; }
  CGSize popoverContentSize() const { return contentSize_; }
  // A size with a side not positive is refused.
  void setPopoverContentSize(CGSize size);
  bool isPopoverVisible() const { return panel_ != nullptr; }
  // The direction the arrow points to, once shown; 0 before.
  UIPopoverArrowDirection popoverArrowDirection() const { return arrow_; }
  // The panel as placed, in window coordinates (zero while hidden).
  CGRect panelFrame() const;

  // `rect` is in `view`'s coordinates (the key window's when `view` is null). Without a key
  // window nothing is shown. Showing it again moves it.
  void presentPopoverFromRect_inView_permittedArrowDirections_animated(
      CGRect rect, const Ref<UIView>& view, UIPopoverArrowDirection directions, bool animated);
  void dismissPopoverAnimated(bool animated);

 private:
  void tappedOutside();
  CGRect place(CGRect anchor, CGRect bounds, UIPopoverArrowDirection directions);

  Ref<UIViewController> content_;
  WeakRef<NSObject> delegate_;
  CGSize contentSize_{320, 480};
  UIPopoverArrowDirection arrow_ = 0;
  Ref<UIView> shield_;
  Ref<UIView> panel_;
};
