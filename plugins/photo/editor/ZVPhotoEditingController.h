// The full editor the picker's preview page opens on a photo (tool mask 45).
// Full screen: no status bar, and the navigation bar hidden while it is loaded.
#pragma once

#include "plugins/photo/editor/LFPhotoEditingController.h"

class ZVPhotoEditingController : public LFPhotoEditingController {
  OBJC_CLASS(ZVPhotoEditingController, LFPhotoEditingController);

  void viewDidLoad() override;
  bool prefersStatusBarHidden() const override { return true; }
};
