#pragma once

#include <string>

#include "host/WXImageOperationProtocol.h"
#include "host/WXImgLoaderProtocol.h"
#include "host/image/H5CoreImageLoaderDelegate.h"

class WXImgLoaderDefaultImpl;

// One load of the native pages' image loader: a file inside the application's roots, read on
// a later main-queue turn, or a download it is the delegate of. It answers its completion at
// most once; cancel stops the download and silences it.
class WXImgLoaderOperation : public NSObject,
                             public H5CoreImageLoaderDelegate,
                             public WXImageOperationProtocol {
  OBJC_CLASS(WXImgLoaderOperation, NSObject);

 public:
  using Completed = WXImgLoaderProtocol::Completed;

  void configure(const Ref<WXImgLoaderDefaultImpl>& loader, std::string url, Completed completed);
  // `path`: a system path already confined to the roots.
  void startFile(const std::string& path);
  void startDownload();
  // Answers the failure on a later turn.
  void failLater(long code, const std::string& reason);

  void cancel() override;
  void imageLoaded_imagePath_type_userInfo(const ImageBytes& image, const std::string& imagePath,
                                           long type, const Json& userInfo) override;
  void imageloadError_userInfo(const std::string& reason, const Json& userInfo) override;

 private:
  void readFile(const std::string& path);
  void finish(const Ref<UIImage>& image, const Ref<NSError>& error);
  Ref<WXImgLoaderOperation> strongSelf();

  WeakRef<WXImgLoaderDefaultImpl> loader_;
  std::string url_;
  Completed completed_;
};
