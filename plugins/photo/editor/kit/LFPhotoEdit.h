// The result of an edit: the unedited picture, the rendered one as preview, the frame
// durations of an animated picture and the edit data to resume from.
#pragma once

#include <nlohmann/json.hpp>
#include <vector>

#include "platform/graphics/UIImage.h"

class LFPhotoEdit : public NSObject {
  OBJC_CLASS(LFPhotoEdit, NSObject);

  // A still preview is kept as a decoded copy; none when it cannot be decoded.
  static Ref<LFPhotoEdit> editWithImage_preview_durations_data(Ref<UIImage> editImage,
                                                               const Ref<UIImage>& preview,
                                                               std::vector<double> durations,
                                                               nlohmann::ordered_json editData);

  Ref<UIImage> editImage;
  Ref<UIImage> editPreviewImage;
  std::vector<double> durations;
  nlohmann::ordered_json editData;
};
