/*
 * Sorts each image request by its address into a download, a file read or a failure, and hands it
 * to an operation of its own. The loader owns that operation from before it starts until it
 * reports back through operationEnded, whether it answered or was cancelled.
 */
#include "host/WXImgLoaderDefaultImpl.h"

#include <strings.h>

#include "host/KJPathUtil.h"
#include "host/MVRCore.h"
#include "host/WXImgLoaderOperation.h"
#include "host/image/H5CoreImageLoader.h"
#include "platform/objc/ClassBuilder.h"

OBJC_IMPLEMENT(WXImgLoaderDefaultImpl) {}

namespace {
constexpr long kFileDoesNotExist = -1100;
constexpr long kUnsupportedURL = -1002;

bool hasPrefix(const std::string& text, const char* prefix) {
  return strncasecmp(text.c_str(), prefix, std::char_traits<char>::length(prefix)) == 0;
}
}  // namespace

const Ref<H5CoreImageLoader>& WXImgLoaderDefaultImpl::downloader() {
  if (downloader_ == nullptr) downloader_ = objc_new<H5CoreImageLoader>();
  return downloader_;
}

std::shared_ptr<WXImageOperationProtocol>
WXImgLoaderDefaultImpl::downloadImageWithURL_imageFrame_userInfo_completed(const std::string& url,
                                                                           CGRect, const Json&,
                                                                           Completed completed) {
  auto operation = objc_new<WXImgLoaderOperation>();
  operation->configure(std::static_pointer_cast<WXImgLoaderDefaultImpl>(self()), url,
                       std::move(completed));
  // The operation's queued blocks hold it only weakly, so this entry keeps a load alive even when
  // the caller drops the returned pointer.
  running_.insert(operation);
  if (hasPrefix(url, "http://") || hasPrefix(url, "https://")) {
    operation->startDownload();
  } else if (url.find("://") != std::string::npos && !hasPrefix(url, "file://")) {
    operation->failLater(kUnsupportedURL, "unsupported address");
  } else {
    const std::string path =
        KJPathUtil::h5Path2SysPath_basePath_context(url, "", MVRCore::Instance()->currentApp());
    if (path.empty()) {
      operation->failLater(kFileDoesNotExist, "not inside the application's folders");
    } else {
      operation->startFile(path);
    }
  }
  return operation;
}

void WXImgLoaderDefaultImpl::operationEnded(const Ref<WXImgLoaderOperation>& operation) {
  running_.erase(operation);
}
