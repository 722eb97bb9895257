#pragma once

#include <optional>
#include <string>
#include <vector>

#include "host/H5CoreAlertViewControllerDelegate.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIViewController.h"

// The host's custom alert: a panel pinned to the top or the bottom edge of the screen over a
// dim backdrop, with a title, a message and a row of buttons. A button tap tells the delegate
// (weak); the controller stays until it is dismissed. Main thread only.
class H5CoreAlertViewController final : public UIViewController {
  OBJC_CLASS(H5CoreAlertViewController, UIViewController);

  // `verticalAlign`: 1 the top edge, 2 the bottom edge (anything else is the bottom too).
  Ref<H5CoreAlertViewController> initWithTitle_withContent_withButtons_withVerticalAlign(
      const std::optional<std::string>& title, const std::optional<std::string>& content,
      const std::vector<std::string>& buttons, long verticalAlign);

  Ref<NSObject> delegate() const { return delegate_.lock(); }
  void setDelegate(const Ref<NSObject>& delegate) { delegate_ = delegate; }
  long verticalAlign() const { return verticalAlign_; }
  // The panel (the backdrop's only child) once the view is loaded.
  Ref<UIView> panel() const { return panel_; }

  void loadView() override;

  static constexpr double kButtonHeight = 44;
  static constexpr double kPadding = 16;

 private:
  double addLabel(const std::string& text, double top, double width, bool bold);
  void buttonTapped(long index);

  std::optional<std::string> title_;
  std::optional<std::string> content_;
  std::vector<std::string> buttons_;
  long verticalAlign_ = 2;
  WeakRef<NSObject> delegate_;
  Ref<UIView> panel_;
};
