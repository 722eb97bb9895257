/*
 * Builds the sheet's button list and reports its presentation to the delegate; buttons, visibility
 * and messages come from the base class.
 */
#include "platform/uikit/UIActionSheet.h"

OBJC_IMPLEMENT(UIActionSheet) {
  builder.method<&UIActionSheet::destructiveButtonIndex>("destructiveButtonIndex")
      .method<&UIActionSheet::setDestructiveButtonIndex>("setDestructiveButtonIndex:")
      .method<&UIActionSheet::showInView>("showInView:");
}

Ref<UIActionSheet>
UIActionSheet::initWithTitle_delegate_cancelButtonTitle_destructiveButtonTitle_otherButtonTitles(
    const std::string& title, const Ref<NSObject>& delegate, const std::string& cancelTitle,
    const std::string& destructiveTitle, const std::vector<std::string>& otherTitles) {
  setTitle(title);
  setDelegate(delegate);
  // Indices follow the order of adding, so this order is the contract: a destructive button, two
  // others and a cancel button become 0, 1, 2 and 3.
  if (!destructiveTitle.empty()) destructiveIndex_ = addButtonWithTitle(destructiveTitle);
  for (const std::string& other : otherTitles) addButtonWithTitle(other);
  if (!cancelTitle.empty()) setCancelButtonIndex(addButtonWithTitle(cancelTitle));
  return std::static_pointer_cast<UIActionSheet>(shared_from_this());
}

void UIActionSheet::showInView(const Ref<UIView>&) {
  // Showing a visible sheet again does nothing, so the delegate does not hear of it twice.
  if (isVisible()) return;
  tell("willPresentActionSheet:");
  present();
  tell("didPresentActionSheet:");
}
