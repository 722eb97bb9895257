#pragma once

#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UIViewController.h"

class UIImagePickerController;

// The camera source's page inside the image picker: what the lens sees and the shutter
// buttons, which act on the picker (weak). Main thread only.
class UIImagePickerCameraPage : public UIViewController {
  OBJC_CLASS(UIImagePickerCameraPage, UIViewController);

  static Ref<UIImagePickerCameraPage> pageForPicker(const Ref<UIImagePickerController>& picker);
  // Shows the buttons that fit the picker's recording state, when its page is a camera page.
  static void refreshPageOf(UIImagePickerController& picker);

  void viewDidLoad() override;

 private:
  void refresh();
  Ref<UIButton> addButton(const std::string& title, CGRect frame, UIViewAutoresizing resizing,
                          void (*action)(UIImagePickerController&));

  WeakRef<UIImagePickerController> picker_;
  Ref<UIImageView> preview_;
  Ref<UIButton> takePhoto_;
  Ref<UIButton> record_;
  Ref<UIButton> stop_;
};
