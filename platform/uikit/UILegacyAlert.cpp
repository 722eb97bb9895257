/*
 * Shows an alert as a UIAlertController in a window of its own and turns its actions into delegate
 * messages. present builds both; a tapped action reaches clickButtonAtIndex, which reports the
 * click and then calls close, while dismissal in code goes straight to close. A non-null window_
 * is what counts as visible, and the steps check it to ignore repeated calls. showing_ is a
 * reference to the alert itself, held from present until close.
 */
#include "platform/uikit/UILegacyAlert.h"

#include "platform/objc/MessageSend.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIScreen.h"

OBJC_IMPLEMENT(UILegacyAlert) {
  builder.method<&UILegacyAlert::delegate>("delegate")
      .method<&UILegacyAlert::setDelegate>("setDelegate:")
      .method<&UILegacyAlert::title>("title")
      .method<&UILegacyAlert::setTitle>("setTitle:")
      .method<&UILegacyAlert::addButtonWithTitle>("addButtonWithTitle:")
      .method<&UILegacyAlert::buttonTitleAtIndex>("buttonTitleAtIndex:")
      .method<&UILegacyAlert::numberOfButtons>("numberOfButtons")
      .method<&UILegacyAlert::cancelButtonIndex>("cancelButtonIndex")
      .method<&UILegacyAlert::setCancelButtonIndex>("setCancelButtonIndex:")
      .method<&UILegacyAlert::firstOtherButtonIndex>("firstOtherButtonIndex")
      .method<&UILegacyAlert::isVisible>("isVisible")
      .method<&UILegacyAlert::dismissWithClickedButtonIndex_animated>(
          "dismissWithClickedButtonIndex:animated:");
}

long UILegacyAlert::addButtonWithTitle(const std::string& title) {
  buttons_.push_back(title);
  return numberOfButtons() - 1;
}

std::string UILegacyAlert::buttonTitleAtIndex(long index) const {
  return validIndex(index) ? buttons_[static_cast<std::size_t>(index)] : std::string();
}

void UILegacyAlert::setCancelButtonIndex(long index) {
  // Checked against the buttons added so far, so the cancel button must be added first: setting 0
  // on an alert without buttons stores -1.
  cancelIndex_ = validIndex(index) ? index : -1;
}

long UILegacyAlert::firstOtherButtonIndex() const {
  // With cancel at 0 and destructive at 1, the answer is 2 if a third button exists.
  for (long i = 0; i < numberOfButtons(); ++i) {
    if (i != cancelIndex_ && i != destructiveIndex_) return i;
  }
  return -1;
}

UIAlertActionStyle UILegacyAlert::styleOfButton(long index) const {
  // Cancel wins when both indices name the same button.
  if (index == cancelIndex_) return UIAlertActionStyleCancel;
  if (index == destructiveIndex_) return UIAlertActionStyleDestructive;
  return UIAlertActionStyleDefault;
}

void UILegacyAlert::tell(const char* what) {
  Ref<NSObject> delegate = delegate_.lock();
  // Here the caller gives the whole selector; the overload with an index puts the prefix in front.
  if (delegate) objc_msgSend(delegate, sel_registerName(what), shared_from_this());
}

void UILegacyAlert::tell(const char* what, long index) {
  Ref<NSObject> delegate = delegate_.lock();
  // For example, "alertView" and ":clickedButtonAtIndex:" make "alertView:clickedButtonAtIndex:".
  const std::string name = std::string(prefix_) + what;
  if (delegate) objc_msgSend(delegate, sel_registerName(name.c_str()), shared_from_this(), index);
}

void UILegacyAlert::present() {
  if (isVisible()) return;
  showing_ = std::static_pointer_cast<UILegacyAlert>(shared_from_this());
  controller_ =
      UIAlertController::alertControllerWithTitle_message_preferredStyle(title_, "", style_);
  configure(controller_);
  // The alert owns the controller, whose actions hold these handlers; a strong capture would close
  // a cycle.
  WeakRef<UILegacyAlert> weak = showing_;
  for (long i = 0; i < numberOfButtons(); ++i) {
    controller_->addAction(UIAlertAction::actionWithTitle_style_handler(
        buttons_[static_cast<std::size_t>(i)], styleOfButton(i),
        [weak, i](const Ref<UIAlertAction>&) {
          if (Ref<UILegacyAlert> alert = weak.lock()) alert->clickButtonAtIndex(i);
        }));
  }
  // Must be read before makeKeyAndVisible, which makes the alert's own window key.
  previousKey_ = UIApplication::sharedApplication()->keyWindow();
  window_ = objc_new<UIWindow>();
  window_->setFrame(UIScreen::mainScreen()->bounds());
  window_->setRootViewController(controller_);
  window_->makeKeyAndVisible();
}

void UILegacyAlert::clickButtonAtIndex(long index) {
  if (!isVisible() || !validIndex(index)) return;
  // The delegate may dismiss the alert while handling the click, which gives up showing_. This
  // reference keeps the object alive, and the close below then finds it no longer visible and
  // returns.
  Ref<UILegacyAlert> keep = std::static_pointer_cast<UILegacyAlert>(shared_from_this());
  tell(":clickedButtonAtIndex:", index);
  close(index);
}

void UILegacyAlert::dismissWithClickedButtonIndex_animated(long index, bool) {
  if (!isVisible()) return;
  // The index is passed on unchecked, so the delegate receives whatever number the caller gave.
  close(index);
}

void UILegacyAlert::close(long index) {
  if (!isVisible()) return;
  // Moving the reference out ends the alert's hold on itself, yet keeps it alive until this method
  // returns.
  Ref<UILegacyAlert> keep = std::move(showing_);
  tell(":willDismissWithButtonIndex:", index);
  window_->setHidden(true);
  window_->setRootViewController(nullptr);
  window_ = nullptr;
  controller_ = nullptr;
  // Key status goes back before the last message, so a delegate told of the dismissal finds the
  // alert hidden and the earlier window key again, if it still exists.
  if (Ref<UIWindow> previous = previousKey_.lock()) previous->makeKeyWindow();
  tell(":didDismissWithButtonIndex:", index);
}
