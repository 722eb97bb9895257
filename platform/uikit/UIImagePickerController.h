#pragma once

#include <string>
#include <vector>

#include "platform/foundation/NSDictionary.h"
#include "platform/uikit/UINavigationController.h"

using UIImagePickerControllerSourceType = long;
inline constexpr UIImagePickerControllerSourceType UIImagePickerControllerSourceTypePhotoLibrary =
    0;
inline constexpr UIImagePickerControllerSourceType UIImagePickerControllerSourceTypeCamera = 1;
inline constexpr UIImagePickerControllerSourceType
    UIImagePickerControllerSourceTypeSavedPhotosAlbum = 2;

// The system's photo and camera picker, as a shell: its settings, and the two ways it ends.
// The photo library and the camera fill it in. The delegate (weak) is told, through the
// runtime, imagePickerController:didFinishPickingMediaWithInfo: ("v@:@@") or
// imagePickerControllerDidCancel: ("v@:@"); it dismisses the picker itself, as on the device.
class UIImagePickerController : public UINavigationController {
  OBJC_CLASS(UIImagePickerController, UINavigationController);

  // Every source exists on the simulated device.
  static bool isSourceTypeAvailable(UIImagePickerControllerSourceType type);

  UIImagePickerControllerSourceType sourceType() const { return sourceType_; }
  // An unknown source is refused.
  void setSourceType(UIImagePickerControllerSourceType type);
  const std::vector<std::string>& mediaTypes() const { return mediaTypes_; }
  void setMediaTypes(std::vector<std::string> types) { mediaTypes_ = std::move(types); }
  bool allowsEditing() const { return allowsEditing_; }
  void setAllowsEditing(bool allows) { allowsEditing_ = allows; }
  Ref<NSObject> delegate() const { return delegate_.lock(); }
  void setDelegate(const Ref<NSObject>& delegate) { delegate_ = delegate; }

  // How the picker ends, for the modules that fill it in; each tells the delegate once.
  void finishPickingWithInfo(const Ref<NSDictionary>& info);
  void cancel();

 private:
  bool takeEnd();

  UIImagePickerControllerSourceType sourceType_ = UIImagePickerControllerSourceTypePhotoLibrary;
  std::vector<std::string> mediaTypes_{"public.image"};
  bool allowsEditing_ = false;
  WeakRef<NSObject> delegate_;
  bool ended_ = false;
};
