#pragma once

#include "platform/objc/NSObject.h"

// The picker's configuration, shared by every picker presentation. Only the values the asset
// service and the GIF reader read are here; the picker controller sets them.
class ZVTZImagePickerConfig : public NSObject {
  OBJC_CLASS(ZVTZImagePickerConfig, NSObject);

  // Created once, on first use, from any thread.
  static Ref<ZVTZImagePickerConfig> sharedInstance();

  bool allowPickingVideo = true;
  bool allowPickingImage = true;
  // Frames a GIF preview keeps at most; 0 means the default of 200.
  long gifPreviewMaxImagesCount = 200;
};
