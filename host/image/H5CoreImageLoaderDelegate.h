#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "platform/graphics/ImageCodec.h"

// What the host's image loader tells its delegate, once per load, on the main thread: the
// downloaded bytes with where they were saved ("" when no save path was given) and their
// image format code (ZVImageFormat), or the failure. `userInfo` is the caller's, unchanged.
class H5CoreImageLoaderDelegate {
 public:
  using Json = nlohmann::ordered_json;
  virtual ~H5CoreImageLoaderDelegate() = default;

  virtual void imageLoaded_imagePath_type_userInfo(const ImageBytes& image,
                                                   const std::string& imagePath, long type,
                                                   const Json& userInfo) = 0;
  virtual void imageloadError_userInfo(const std::string& reason, const Json& userInfo) = 0;
};
