/*
 * One entry point splits by address: an http(s) one returns at once with the loader set as the
 * download's delegate, and the image arrives later through the callback, while a local one is read
 * and set before the call returns.
 */
#include "plugins/media/video/H5VideoPosterLoader.h"

#include "host/KJPathUtil.h"
#include "host/MVRCore.h"
#include "host/image/H5CoreImageLoader.h"
#include "platform/objc/ClassBuilder.h"

OBJC_IMPLEMENT(H5VideoPosterLoader) {}

Ref<H5VideoPosterLoader> H5VideoPosterLoader::h5Video_setImageUrl(
    const Ref<UIImageView>& view, const std::string& url, const Ref<MVRAppContext>& context) {
  if (view == nullptr || url.empty()) return nullptr;
  Ref<H5VideoPosterLoader> loader = objc_new<H5VideoPosterLoader>();
  loader->view_ = view;
  if (url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0) {
    MVRCore::Instance()->imageLoader()->loadImage_savePath_delegate_withUserInfo_limits(
        url, "", loader, nlohmann::ordered_json::object(),
        {kConnectSeconds, kLoadSeconds, kMaxBytes});
    return loader;
  }
  std::string path = url.rfind("file://", 0) == 0 ? url.substr(7) : url;
  path = KJPathUtil::confinedPath(path, context);
  if (path.empty()) return nullptr;
  if (const Ref<UIImage> image = UIImage::imageWithContentsOfFile(path)) view->setImage(image);
  return loader;
}

void H5VideoPosterLoader::imageLoaded_imagePath_type_userInfo(const ImageBytes& image,
                                                              const std::string&, long,
                                                              const Json&) {
  const Ref<UIImageView> view = view_.lock();
  if (view == nullptr) return;
  if (const Ref<UIImage> decoded = UIImage::imageWithData(image)) view->setImage(decoded);
}
