#pragma once

#include "platform/uikit/UINavigationController.h"

// The full-screen container a capture with a crop runs in: it stays presented while the
// user cancels crops and takes the photo again, each new capture page replacing the last.
class NXEmptyBlackViewController : public UINavigationController {
  OBJC_CLASS(NXEmptyBlackViewController, UINavigationController);

  void viewDidLoad() override;
  // Shows only this capture page's view.
  void addImagePicker(const Ref<UIViewController>& picker);
};
