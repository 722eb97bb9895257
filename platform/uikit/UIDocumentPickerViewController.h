#pragma once

#include <string>
#include <vector>

#include "platform/foundation/NSArray.h"
#include "platform/uikit/UIViewController.h"

using UIDocumentPickerMode = long;
inline constexpr UIDocumentPickerMode UIDocumentPickerModeImport = 0;
inline constexpr UIDocumentPickerMode UIDocumentPickerModeOpen = 1;
inline constexpr UIDocumentPickerMode UIDocumentPickerModeExportToService = 2;
inline constexpr UIDocumentPickerMode UIDocumentPickerModeMoveToService = 3;

// The system's document picker, as a shell: the document types, the mode, and the two ways
// it ends, which the document picker module fills in. The delegate (weak) is told
// documentPicker:didPickDocumentsAtURLs: ("v@:@@") or documentPickerWasCancelled: ("v@:@").
class UIDocumentPickerViewController : public UIViewController {
  OBJC_CLASS(UIDocumentPickerViewController, UIViewController);

  Ref<UIDocumentPickerViewController> initWithDocumentTypes_inMode(
      const std::vector<std::string>& types, UIDocumentPickerMode mode);

  const std::vector<std::string>& documentTypes() const { return documentTypes_; }
  UIDocumentPickerMode documentPickerMode() const { return mode_; }
  bool allowsMultipleSelection() const { return allowsMultipleSelection_; }
  void setAllowsMultipleSelection(bool allows) { allowsMultipleSelection_ = allows; }
  Ref<NSObject> delegate() const { return delegate_.lock(); }
  void setDelegate(const Ref<NSObject>& delegate) { delegate_ = delegate; }

  // How the picker ends; each tells the delegate once.
  void pickDocumentsAtURLs(const Ref<NSArray>& urls);
  void cancel();

 private:
  bool takeEnd();

  std::vector<std::string> documentTypes_;
  UIDocumentPickerMode mode_ = UIDocumentPickerModeImport;
  bool allowsMultipleSelection_ = false;
  WeakRef<NSObject> delegate_;
  bool ended_ = false;
};
