/*
 * Starts image downloads and keeps each in a set while it runs. Both load methods end in the one
 * with limits, which builds the download, narrows the timeout and size by the settings, and starts
 * it. An entry leaves the set through downloadEnded() or when its delegate's loads are cancelled.
 */
#include "host/image/H5CoreImageLoader.h"

#include <algorithm>

#include "host/MVRCore.h"
#include "host/image/H5CoreImageDownload.h"
#include "platform/foundation/NumberCast.h"
#include "platform/objc/ClassBuilder.h"

OBJC_IMPLEMENT(H5CoreImageLoader) {}

namespace {

// A positive number of the engine's settings, else the default.
double positiveSetting(const char* key, double fallback) {
  const auto& settings = MVRCore::Instance()->settings();
  const auto& value = settings == nullptr ? nlohmann::ordered_json() : settings->item(key);
  // Missing settings and values that are not numbers become 0 here, and neither 0 nor NaN passes
  // the test below, so all of them give the default.
  const double number = value.is_number() ? nx_numberAs<double>(value) : 0;
  return number > 0 ? number : fallback;
}

}  // namespace

void H5CoreImageLoader::loadImage_savePath_delegate_withUserInfo(const std::string& url,
                                                                 const std::string& savePath,
                                                                 const Ref<NSObject>& delegate,
                                                                 const Json& userInfo) {
  loadImage_savePath_delegate_withUserInfo_limits(
      url, savePath, delegate, userInfo,
      {0, kDefaultTimeout, static_cast<std::uint64_t>(kDefaultMaxBytes)});
}

void H5CoreImageLoader::loadImage_savePath_delegate_withUserInfo_limits(
    const std::string& url, const std::string& savePath, const Ref<NSObject>& delegate,
    const Json& userInfo, Limits limits) {
  auto download = objc_new<H5CoreImageDownload>();
  download->configure(std::static_pointer_cast<H5CoreImageLoader>(shared_from_this()), savePath,
                      delegate, userInfo);
  download->setReqUrl(url);
  download->setConnectTimeoutInterval(limits.connectTimeout);
  // The smaller bound wins: a caller's 20 seconds under a setting of 45 stay 20, while 90 become
  // 45.
  download->setTimeoutInterval(
      std::min(limits.timeout, positiveSetting("imageDownloadTimeout", kDefaultTimeout)));
  download->setMaxBodyBytes(std::min(limits.maxBytes, maxImageBytes()));
  // Registered before the start, so that even an end reported at once finds its entry to erase.
  running_.insert(download);
  download->start();
}

void H5CoreImageLoader::downloadEnded(const Ref<H5CoreImageDownload>& download) {
  running_.erase(download);
}

std::uint64_t H5CoreImageLoader::maxImageBytes() {
  return nx_saturate<std::uint64_t>(positiveSetting("imageDownloadMaxBytes", kDefaultMaxBytes));
}

// A null delegate matches the loads whose delegate is already gone.
void H5CoreImageLoader::cancelLoadsForDelegate(const Ref<NSObject>& delegate) {
  for (auto each = running_.begin(); each != running_.end();) {
    if ((*each)->imageDelegate() != delegate) {
      ++each;
      continue;
    }
    (*each)->cancel();
    // erase() hands back the next element, as the old iterator is dead. For the same reason
    // cancel() must not lead into downloadEnded() before it returns.
    each = running_.erase(each);
  }
}
