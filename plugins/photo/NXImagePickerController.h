#pragma once

#include <string>

#include "platform/uikit/UIImagePickerController.h"

class UIPopoverController;

// The camera's capture page: the system picker with what the camera plugin needs to answer
// (callback id, output path, the popover that carries it on a tablet). It never rotates and
// ignores memory warnings: the capture page must stay as it was set up. Main thread only.
class NXImagePickerController : public UIImagePickerController {
  OBJC_CLASS(NXImagePickerController, UIImagePickerController);

  bool shouldAutorotate() const override { return false; }
  void didReceiveMemoryWarning() override {}

  std::string callbackId;
  Ref<UIPopoverController> popoverController;
  bool popoverSupported = false;
  std::string saveFileName;
  bool animated = true;
};
