#pragma once

#include <set>

#include "host/WXImgLoaderProtocol.h"

class H5CoreImageLoader;
class WXImgLoaderOperation;

// The host's image loader of native pages. Page paths ("_www/", "_doc/", file URLs, ...) go
// through the confined path conversion, so nothing outside the application's roots is read;
// http and https addresses through the host's downloader (libcurl). Both are bounded by the
// settings "imageDownloadMaxBytes" and "imageDownloadTimeout", and pictures decode under the
// graphics pixel cap. Any other address fails. Completions come on the main thread, on a
// later turn than the request. Main thread.
class WXImgLoaderDefaultImpl : public NSObject, public WXImgLoaderProtocol {
  OBJC_CLASS(WXImgLoaderDefaultImpl, NSObject);

 public:
  std::shared_ptr<WXImageOperationProtocol> downloadImageWithURL_imageFrame_userInfo_completed(
      const std::string& url, CGRect imageFrame, const Json& userInfo,
      Completed completed) override;

  // The operation has answered or was cancelled: the loader lets go of it.
  void operationEnded(const Ref<WXImgLoaderOperation>& operation);
  const Ref<H5CoreImageLoader>& downloader();
  std::size_t runningOperations() const { return running_.size(); }

 private:
  Ref<H5CoreImageLoader> downloader_;
  std::set<Ref<WXImgLoaderOperation>> running_;
};
