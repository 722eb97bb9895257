/*
 * Downloads one image and reports it to a delegate. The object is its own connection delegate: the
 * response sets the status, data events fill the body, and the finish event checks the status,
 * saves the file if asked and reports. Success and failure both finish in end, which tells the
 * loader that the download is over.
 */
#include "host/image/H5CoreImageDownload.h"

#include "host/image/H5CoreImageLoader.h"
#include "host/image/H5CoreImageLoaderDelegate.h"
#include "host/image/ZVImageFormat.h"
#include "platform/foundation/AtomicFile.h"
#include "platform/objc/ClassBuilder.h"

OBJC_IMPLEMENT(H5CoreImageDownload) {
  builder.adopts("KJNetConnectionDelegate")
      .method<&H5CoreImageDownload::netConnection_didReceiveResponse>(
          "netConnection:didReceiveResponse:")
      .method<&H5CoreImageDownload::netConnection_didReceiveData>("netConnection:didReceiveData:")
      .method<&H5CoreImageDownload::netConnectionFinished>("netConnectionFinished:")
      .method<&H5CoreImageDownload::netConnection_didFailWithError>(
          "netConnection:didFailWithError:");
}

Ref<NSObject> H5CoreImageDownload::init() {
  KJNetConnection::init();
  // The connection's events reach the handlers of this class only through this delegate.
  setDelegate(self());
  return self();
}

// Call it before the download can finish: the save path, the delegate and the user info are read
// only then.
void H5CoreImageDownload::configure(const Ref<H5CoreImageLoader>& loader, std::string savePath,
                                    const Ref<NSObject>& delegate, Json userInfo) {
  loader_ = loader;
  savePath_ = std::move(savePath);
  imageDelegate_ = delegate;
  userInfo_ = std::move(userInfo);
}

void H5CoreImageDownload::netConnection_didReceiveResponse(const Ref<KJNetConnection>&,
                                                           const Ref<NSHTTPURLResponse>& response) {
  // A missing response counts as status 0, which later fails the 2xx test.
  status_ = response == nullptr ? 0 : response->statusCode();
}

void H5CoreImageDownload::netConnection_didReceiveData(const Ref<KJNetConnection>&,
                                                       const std::string& data) {
  // Data arrives in pieces, so each one is appended.
  body_.insert(body_.end(), data.begin(), data.end());
}

void H5CoreImageDownload::netConnectionFinished(const Ref<KJNetConnection>&) {
  // Checked only at the end, so the body of an error page is collected but never delivered; a 404
  // reports "HTTP status 404".
  if (status_ < 200 || status_ > 299) return fail("HTTP status " + std::to_string(status_));
  if (!savePath_.empty()) {
    const std::string_view bytes(reinterpret_cast<const char*>(body_.data()), body_.size());
    // The file is written before the delegate hears of success, so the path it receives already
    // exists. An empty path keeps the image in memory only.
    if (!AtomicFile::write(savePath_, bytes)) return fail("cannot save the image");
  }
  succeed();
}

void H5CoreImageDownload::netConnection_didFailWithError(const Ref<KJNetConnection>&,
                                                         const Ref<NSError>& error) {
  fail(error == nullptr ? "download failed" : error->localizedDescription());
}

void H5CoreImageDownload::succeed() {
  // The strong reference keeps the delegate alive during the call. If it is gone or does not
  // implement the interface, the result is dropped, but end still runs.
  auto holder = imageDelegate_.lock();
  if (auto* delegate = dynamic_cast<H5CoreImageLoaderDelegate*>(holder.get())) {
    // The type is worked out from the bytes, not from the response headers.
    delegate->imageLoaded_imagePath_type_userInfo(body_, savePath_, zv_imageFormat(body_),
                                                  userInfo_);
  }
  end();
}

void H5CoreImageDownload::fail(const std::string& reason) {
  auto holder = imageDelegate_.lock();
  if (auto* delegate = dynamic_cast<H5CoreImageLoaderDelegate*>(holder.get())) {
    delegate->imageloadError_userInfo(reason, userInfo_);
  }
  end();
}

void H5CoreImageDownload::end() {
  // Cleared only after the delegate has been given the body.
  body_.clear();
  if (auto loader = loader_.lock()) {
    // Last step, with a strong reference to this object passed along, so it stays alive even if
    // the loader drops its own.
    loader->downloadEnded(std::static_pointer_cast<H5CoreImageDownload>(shared_from_this()));
  }
}
