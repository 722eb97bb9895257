// The crop-only editor (tool mask 32) opened after a camera capture with a crop size and by
// the picker's pages in crop mode.
// Full screen: no status bar, and the navigation bar hidden while it is loaded.
#pragma once

#include "plugins/photo/editor/LFPhotoEditingController.h"

class ZVPhotoSizeEditController : public LFPhotoEditingController {
  OBJC_CLASS(ZVPhotoSizeEditController, LFPhotoEditingController);

  void viewDidLoad() override;
  bool prefersStatusBarHidden() const override { return true; }
};
