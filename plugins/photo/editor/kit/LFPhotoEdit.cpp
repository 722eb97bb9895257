#include "plugins/photo/editor/kit/LFPhotoEdit.h"

#include "platform/objc/ClassBuilder.h"

OBJC_IMPLEMENT(LFPhotoEdit) {}

Ref<LFPhotoEdit> LFPhotoEdit::editWithImage_preview_durations_data(
    Ref<UIImage> editImage, const Ref<UIImage>& preview, std::vector<double> durations,
    nlohmann::ordered_json editData) {
  auto edit = objc_new<LFPhotoEdit>();
  edit->editImage = std::move(editImage);
  // An animated preview keeps its frames; a still one is held decoded, and one that cannot
  // be decoded (beyond the pixel cap) is no preview at all.
  if (preview != nullptr && preview->images().empty()) {
    VipsImageRef pixels = preview->pixels();
    edit->editPreviewImage =
        pixels != nullptr ? UIImage::imageWithPixels(pixels, preview->scale()) : nullptr;
  } else {
    edit->editPreviewImage = preview;
  }
  edit->durations = std::move(durations);
  edit->editData = std::move(editData);
  return edit;
}
