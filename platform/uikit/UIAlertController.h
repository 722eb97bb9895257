#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/uikit/UIAlertAction.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UITextField.h"
#include "platform/uikit/UIViewController.h"

using UIAlertControllerStyle = long;
inline constexpr UIAlertControllerStyle UIAlertControllerStyleActionSheet = 0;
inline constexpr UIAlertControllerStyle UIAlertControllerStyleAlert = 1;

// An alert (centred box, text fields allowed) or an action sheet (bottom box): a title, a
// message and one button per action, in the order added. Where the device raises (a second
// cancel action, a text field on an action sheet) the call is refused. Tapping an action's
// button dismisses the controller and then runs the action's handler, once. Main thread only.
class UIAlertController : public UIViewController {
  OBJC_CLASS(UIAlertController, UIViewController);

  // Presented over what is showing (custom style), which stays in the window under the dimming.
  Ref<NSObject> init() override;

  static Ref<UIAlertController> alertControllerWithTitle_message_preferredStyle(
      const std::string& title, const std::string& message, UIAlertControllerStyle style);

  const std::string& message() const { return message_; }
  void setMessage(const std::string& message);
  UIAlertControllerStyle preferredStyle() const { return style_; }
  const std::vector<Ref<UIAlertAction>>& actions() const { return actions_; }
  void addAction(const Ref<UIAlertAction>& action);
  Ref<UIAlertAction> preferredAction() const { return preferredAction_; }
  // Refused unless the action is one of this controller's.
  void setPreferredAction(const Ref<UIAlertAction>& action);
  const std::vector<Ref<UITextField>>& textFields() const { return textFields_; }
  void addTextFieldWithConfigurationHandler(
      const std::function<void(const Ref<UITextField>&)>& configure);
  // Shows a field made elsewhere (the old alert view keeps its own); refused like the above.
  void addTextField(const Ref<UITextField>& field);

  // The button that shows the action, once the view is loaded.
  Ref<UIButton> buttonForAction(const Ref<UIAlertAction>& action);
  // What tapping the action's button does (refused for a disabled or foreign action).
  void tapAction(const Ref<UIAlertAction>& action);

  void loadView() override;
  void viewDidLoad() override;

 private:
  void rebuild();

  std::string message_;
  UIAlertControllerStyle style_ = UIAlertControllerStyleAlert;
  std::vector<Ref<UIAlertAction>> actions_;
  Ref<UIAlertAction> preferredAction_;
  std::vector<Ref<UITextField>> textFields_;
  std::vector<Ref<UIButton>> buttons_;
  bool acted_ = false;
};
