#include "plugins/media/audio/NXPlayerItemInfo.h"

#include "host/KJPathUtil.h"
#include "host/MVRCoreAppFrame.h"
#include "host/ZVURLEncoding.h"
#include "platform/foundation/CurlLibrary.h"
#include "platform/foundation/Dispatch.h"
#include "platform/graphics/UIImage.h"
#include "platform/media/MPNowPlayingInfoCenter.h"
#include "platform/objc/ClassBuilder.h"

OBJC_IMPLEMENT(NXPlayerItemInfo) {}

namespace {

using Json = nlohmann::ordered_json;

std::optional<std::string> textOf(const Json& options, const char* key) {
  if (!options.is_object() || !options.contains(key) || !options[key].is_string()) return {};
  return options[key].get<std::string>();
}

struct Download {
  std::string bytes;
  bool tooLarge = false;
};

std::size_t collect(char* data, std::size_t size, std::size_t count, void* target) {
  auto* download = static_cast<Download*>(target);
  const std::size_t length = size * count;
  if (download->bytes.size() + length > NXPlayerItemInfo::kCoverMaxBytes) {
    download->tooLarge = true;
    return 0;  // ends the transfer
  }
  download->bytes.append(data, length);
  return length;
}

// http(s) only, the certificate verified, bounded in time and size; empty on any failure.
std::string fetchCover(const std::string& url) {
  if (CurlLibrary::load() == nullptr) return {};
  const CurlLibrary& curl = CurlLibrary::api();
  CURL* easy = curl.curl_easy_init();
  if (easy == nullptr) return {};
  Download download;
  curl.curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
  curl.curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
  curl.curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl.curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
  curl.curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 5L);
  curl.curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
  curl.curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
  curl.curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT, NXPlayerItemInfo::kCoverConnectSeconds);
  curl.curl_easy_setopt(easy, CURLOPT_TIMEOUT, NXPlayerItemInfo::kCoverTotalSeconds);
  curl.curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE,
                        static_cast<curl_off_t>(NXPlayerItemInfo::kCoverMaxBytes));
  curl.curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  curl.curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &collect);
  curl.curl_easy_setopt(easy, CURLOPT_WRITEDATA, &download);
  const CURLcode result = curl.curl_easy_perform(easy);
  long status = 0;
  curl.curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
  curl.curl_easy_cleanup(easy);
  if (result != CURLE_OK || download.tooLarge || status < 200 || status >= 300) return {};
  return std::move(download.bytes);
}

Json artworkOf(const Ref<UIImage>& image) {
  return {{"width", image->pixelWidth()}, {"height", image->pixelHeight()}};
}

}  // namespace

Ref<NXPlayerItemInfo> NXPlayerItemInfo::initWithInfo(const Json& options,
                                                     const Ref<NXPlugin>& delegate) {
  auto info = objc_new<NXPlayerItemInfo>();
  info->delegate_ = delegate;
  info->parseInfo(options);
  return info;
}

void NXPlayerItemInfo::parseInfo(const Json& options) {
  if (auto value = textOf(options, "title")) title_ = std::move(value);
  if (auto value = textOf(options, "epname")) epname_ = std::move(value);
  if (auto value = textOf(options, "singer")) singer_ = std::move(value);
  if (auto value = textOf(options, "coverImgUrl")) coverImgUrl_ = std::move(value);
}

Json NXPlayerItemInfo::texts() const {
  Json info = Json::object();
  if (title_) info[MPMediaItemPropertyTitle] = *title_;
  if (epname_) info[MPMediaItemPropertyAlbumTitle] = *epname_;
  if (singer_) info[MPMediaItemPropertyArtist] = *singer_;
  return info;
}

std::string NXPlayerItemInfo::coverPath() const {
  const Ref<NXPlugin> plugin = delegate_.lock();
  if (plugin == nullptr) return {};
  const Ref<MVRCoreAppFrame> frame = plugin->JSFrameContext();
  return KJPathUtil::h5Path2SysPath_basePath_context(
      *coverImgUrl_, frame == nullptr ? std::string() : frame->baseURL(), plugin->appContext());
}

void NXPlayerItemInfo::getNowPlayingInfo(Completion completion) {
  Json info = texts();
  if (!coverImgUrl_ || coverImgUrl_->empty()) return completion(std::move(info));
  if (coverImgUrl_->rfind("http", 0) == 0) {
    const std::string url = ZVURLEncoding::zv_URLEncode(*coverImgUrl_);
    dispatch_async(dispatch_get_global_queue(DISPATCH_QUEUE_PRIORITY_DEFAULT, 0),
                   [url, info = std::move(info), completion = std::move(completion)]() mutable {
                     const std::string bytes = fetchCover(url);
                     if (!bytes.empty()) {
                       const Ref<UIImage> image =
                           UIImage::imageWithData(ImageBytes(bytes.begin(), bytes.end()));
                       if (image != nullptr) info[MPMediaItemPropertyArtwork] = artworkOf(image);
                     }
                     dispatch_async(dispatch_get_main_queue(),
                                    [info = std::move(info), completion = std::move(completion)] {
                                      completion(info);
                                    });
                   });
    return;
  }
  const std::string path = coverPath();
  if (!path.empty() && KJPathUtil::isFile(path)) {
    if (const Ref<UIImage> image = UIImage::imageWithContentsOfFile(path)) {
      info[MPMediaItemPropertyArtwork] = artworkOf(image);
    }
  }
  completion(std::move(info));
}
