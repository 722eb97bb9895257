#include "platform/uikit/UIDocumentPickerViewController.h"

#include "platform/objc/MessageSend.h"

OBJC_IMPLEMENT(UIDocumentPickerViewController) {
  builder.method<&UIDocumentPickerViewController::documentPickerMode>("documentPickerMode")
      .method<&UIDocumentPickerViewController::allowsMultipleSelection>("allowsMultipleSelection")
      .method<&UIDocumentPickerViewController::setAllowsMultipleSelection>(
          "setAllowsMultipleSelection:")
      .method<&UIDocumentPickerViewController::delegate>("delegate")
      .method<&UIDocumentPickerViewController::setDelegate>("setDelegate:");
}

Ref<UIDocumentPickerViewController> UIDocumentPickerViewController::initWithDocumentTypes_inMode(
    const std::vector<std::string>& types, UIDocumentPickerMode mode) {
  documentTypes_ = types;
  const bool known =
      mode >= UIDocumentPickerModeImport && mode <= UIDocumentPickerModeMoveToService;
  mode_ = known ? mode : UIDocumentPickerModeImport;
  return std::static_pointer_cast<UIDocumentPickerViewController>(shared_from_this());
}

bool UIDocumentPickerViewController::takeEnd() {
  if (ended_) return false;
  ended_ = true;
  return true;
}

void UIDocumentPickerViewController::pickDocumentsAtURLs(const Ref<NSArray>& urls) {
  if (!takeEnd()) return;
  objc_msgSend(delegate_.lock(), sel_registerName("documentPicker:didPickDocumentsAtURLs:"),
               shared_from_this(), Ref<NSObject>(urls));
}

void UIDocumentPickerViewController::cancel() {
  if (!takeEnd()) return;
  objc_msgSend(delegate_.lock(), sel_registerName("documentPickerWasCancelled:"),
               shared_from_this());
}
