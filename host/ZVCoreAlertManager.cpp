/*
 * Builds an alert with one action per button and presents it from the controller now showing. The
 * presenter is looked up first, so without one the call ends before anything is built.
 */
#include "host/ZVCoreAlertManager.h"

#include "platform/objc/ClassBuilder.h"
#include "platform/uikit/UIAlertAction.h"
#include "platform/uikit/UIAlertController.h"

OBJC_IMPLEMENT(ZVCoreAlertManager) {}

Ref<ZVCoreAlertManager> ZVCoreAlertManager::sharedInstance() {
  static Ref<ZVCoreAlertManager> shared = objc_new<ZVCoreAlertManager>();
  return shared;
}

void ZVCoreAlertManager::showAlertWithTitle_withContent_withButtons_withClickBlock(
    const std::string& title, const std::optional<std::string>& content,
    const std::vector<std::string>& buttons, ClickBlock block) {
  Ref<UIViewController> presenter = UIViewController::currentShowingViewController();
  if (presenter == nullptr) return;
  auto alert = UIAlertController::alertControllerWithTitle_message_preferredStyle(
      title, content.value_or(""), UIAlertControllerStyleAlert);
  // One holder for all the buttons: each handler keeps the caller's block alive and sees the same
  // state in it.
  auto shared = std::make_shared<ClickBlock>(std::move(block));
  for (std::size_t i = 0; i < buttons.size(); ++i) {
    alert->addAction(UIAlertAction::actionWithTitle_style_handler(
        buttons[i], UIAlertActionStyleDefault, [shared, i](const Ref<UIAlertAction>&) {
          // The index was captured by value, so it is still right after the loop has ended; an
          // empty block makes the tap a plain dismissal.
          if (*shared) (*shared)(i);
        }));
  }
  presenter->presentViewController_animated_completion(alert, true, nullptr);
}
