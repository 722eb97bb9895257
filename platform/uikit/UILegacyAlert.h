#pragma once

#include <string>
#include <vector>

#include "platform/uikit/UIAlertController.h"
#include "platform/uikit/UIWindow.h"

// What the device's old alert view and action sheet share: buttons known by index, a cancel
// index (-1 for none), a weak delegate told through the runtime with the subclass's prefix
// ("alertView" or "actionSheet"), and showing in a window of their own above the others.
// A button tap tells the delegate <prefix>:clickedButtonAtIndex:, then
// <prefix>:willDismissWithButtonIndex:, hides, and <prefix>:didDismissWithButtonIndex: (all
// "v@:@q"); dismissing in code skips the click. Main thread only.
class UILegacyAlert : public UIView {
  OBJC_CLASS(UILegacyAlert, UIView);

  Ref<NSObject> delegate() const { return delegate_.lock(); }
  void setDelegate(const Ref<NSObject>& delegate) { delegate_ = delegate; }
  const std::string& title() const { return title_; }
  void setTitle(const std::string& title) { title_ = title; }

  // The new button's index.
  long addButtonWithTitle(const std::string& title);
  // Empty for an index out of range.
  std::string buttonTitleAtIndex(long index) const;
  long numberOfButtons() const { return static_cast<long>(buttons_.size()); }
  long cancelButtonIndex() const { return cancelIndex_; }
  // -1 or an index out of range means none.
  void setCancelButtonIndex(long index);
  // The first button that is neither cancel nor destructive; -1 when there is none.
  long firstOtherButtonIndex() const;
  bool isVisible() const { return window_ != nullptr; }

  // What tapping button `index` does while shown.
  void clickButtonAtIndex(long index);
  void dismissWithClickedButtonIndex_animated(long index, bool animated);
  // The controller that shows the buttons while visible.
  Ref<UIAlertController> alertController() const { return controller_; }

 protected:
  UILegacyAlert(const char* prefix, UIAlertControllerStyle style)
      : prefix_(prefix), style_(style) {}
  void present();
  virtual UIAlertActionStyle styleOfButton(long index) const;
  virtual void configure(const Ref<UIAlertController>&) {}
  void tell(const char* what);
  void tell(const char* what, long index);
  bool validIndex(long index) const { return index >= 0 && index < numberOfButtons(); }

  long destructiveIndex_ = -1;

 private:
  void close(long index);

  const char* prefix_;
  UIAlertControllerStyle style_;
  WeakRef<NSObject> delegate_;
  std::string title_;
  std::vector<std::string> buttons_;
  long cancelIndex_ = -1;
  Ref<UIWindow> window_;
  WeakRef<UIWindow> previousKey_;
  Ref<UIAlertController> controller_;
  Ref<UILegacyAlert> showing_;  // keeps the alert alive while shown, as the device does
};
