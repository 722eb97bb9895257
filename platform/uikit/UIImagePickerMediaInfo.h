#pragma once

#include "platform/foundation/NSDictionary.h"
#include "platform/graphics/UIImage.h"

// What the image picker hands its delegate: the JSON keys (`UIImagePickerControllerMediaType`,
// `UIImagePickerControllerMediaURL` as a "file://" URL) and, for a photo, the picture itself
// (the `UIImagePickerControllerOriginalImage` entry), which JSON cannot carry.
class UIImagePickerMediaInfo : public NSDictionary {
  OBJC_CLASS(UIImagePickerMediaInfo, NSDictionary);

  // Null unless `json` is an object.
  static Ref<UIImagePickerMediaInfo> infoWithJSON(Json json, Ref<UIImage> originalImage);

  Ref<UIImage> originalImage() const { return originalImage_; }

 private:
  Ref<UIImage> originalImage_;
};
