#pragma once

#include <string>

#include "platform/objc/NSObject.h"

// The picker's configuration, shared by every picker presentation: the picker controller
// writes it, the asset service, the GIF reader, the cells and the pages read it.
class ZVTZImagePickerConfig : public NSObject {
  OBJC_CLASS(ZVTZImagePickerConfig, NSObject);

  // Created once, on first use, from any thread.
  static Ref<ZVTZImagePickerConfig> sharedInstance();
  // Back to the values of a process that never made a picker. Tests only.
  static void resetForTesting();

  bool allowPickingVideo = true;
  bool allowPickingImage = true;
  bool showSelectedIndex = false;
  bool showPhotoCannotSelectLayer = false;
  // Frames a GIF preview keeps at most; 0 means the default of 200.
  long gifPreviewMaxImagesCount = 200;
  // Never set by the picker; empty means the system's language.
  std::string preferredLanguage;
};
