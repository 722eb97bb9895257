#pragma once

#include <functional>
#include <nlohmann/json.hpp>
#include <string>

#include "host/WXImageOperationProtocol.h"
#include "platform/graphics/CGGeometry.h"
#include "platform/objc/NSObject.h"

class NSError;
class UIImage;

// The native pages' image loader, as WXHandlerFactory hands it out for "WXImgLoaderProtocol":
// components ask it for the pictures their attributes name.
class WXImgLoaderProtocol {
 public:
  using Json = nlohmann::ordered_json;
  // Called once, on the main thread, unless the operation was cancelled first: the image, or
  // the error; `finished` is YES (the loader delivers no partial images).
  using Completed = std::function<void(const Ref<UIImage>& image, const Ref<NSError>& error,
                                       bool finished, const std::string& imageURL)>;

  virtual ~WXImgLoaderProtocol() = default;
  // `url`: a page path or an http(s) address. The operation may be kept to cancel the load.
  virtual std::shared_ptr<WXImageOperationProtocol>
  downloadImageWithURL_imageFrame_userInfo_completed(const std::string& url, CGRect imageFrame,
                                                     const Json& userInfo, Completed completed) = 0;
};
