#include "platform/uikit/UIImagePickerController.h"

#include "platform/objc/MessageSend.h"

OBJC_IMPLEMENT(UIImagePickerController) {
  builder.classMethod<&UIImagePickerController::isSourceTypeAvailable>("isSourceTypeAvailable:")
      .method<&UIImagePickerController::sourceType>("sourceType")
      .method<&UIImagePickerController::setSourceType>("setSourceType:")
      .method<&UIImagePickerController::allowsEditing>("allowsEditing")
      .method<&UIImagePickerController::setAllowsEditing>("setAllowsEditing:")
      .method<&UIImagePickerController::delegate>("delegate")
      .method<&UIImagePickerController::setDelegate>("setDelegate:");
}

bool UIImagePickerController::isSourceTypeAvailable(UIImagePickerControllerSourceType type) {
  return type >= UIImagePickerControllerSourceTypePhotoLibrary &&
         type <= UIImagePickerControllerSourceTypeSavedPhotosAlbum;
}

void UIImagePickerController::setSourceType(UIImagePickerControllerSourceType type) {
  if (isSourceTypeAvailable(type)) sourceType_ = type;
}

bool UIImagePickerController::takeEnd() {
  if (ended_) return false;
  ended_ = true;
  return true;
}

void UIImagePickerController::finishPickingWithInfo(const Ref<NSDictionary>& info) {
  if (!takeEnd()) return;
  Ref<NSObject> delegate = delegate_.lock();
  objc_msgSend(delegate, sel_registerName("imagePickerController:didFinishPickingMediaWithInfo:"),
               shared_from_this(), Ref<NSObject>(info));
}

void UIImagePickerController::cancel() {
  if (!takeEnd()) return;
  Ref<NSObject> delegate = delegate_.lock();
  objc_msgSend(delegate, sel_registerName("imagePickerControllerDidCancel:"), shared_from_this());
}
