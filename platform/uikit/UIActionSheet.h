#pragma once

#include "platform/uikit/UILegacyAlert.h"

// The device's old action sheet: the destructive button (when given) is index 0, the other
// buttons follow, then the cancel button (when given); buttons added later come after it.
// Delegate: actionSheet:clickedButtonAtIndex:, actionSheet:willDismissWithButtonIndex:,
// actionSheet:didDismissWithButtonIndex:, and willPresentActionSheet: /
// didPresentActionSheet: ("v@:@").
class UIActionSheet : public UILegacyAlert {
  OBJC_CLASS(UIActionSheet, UILegacyAlert);

  UIActionSheet() : UILegacyAlert("actionSheet", UIAlertControllerStyleActionSheet) {}

  Ref<UIActionSheet>
  initWithTitle_delegate_cancelButtonTitle_destructiveButtonTitle_otherButtonTitles(
      const std::string& title, const Ref<NSObject>& delegate, const std::string& cancelTitle,
      const std::string& destructiveTitle, const std::vector<std::string>& otherTitles);

  long destructiveButtonIndex() const { return destructiveIndex_; }
  // -1 or an index out of range means none.
  void setDestructiveButtonIndex(long index) { destructiveIndex_ = validIndex(index) ? index : -1; }

  // The view only says where the device would anchor the sheet; it shows in its own window.
  void showInView(const Ref<UIView>& view);
};
