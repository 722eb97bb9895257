/*
 * Declares a download that is both the connection and the receiver of that connection's callbacks,
 * so one object carries a load from response to finish or failure. The loader creates it, calls
 * configure(), sets the URL and limits, and only then starts it.
 */
#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "host/net/KJNetConnection.h"
#include "platform/graphics/ImageCodec.h"

class H5CoreImageLoader;

// One image download of the loader: collects the body, saves it, and tells the delegate.
class H5CoreImageDownload : public KJNetConnection, public KJNetConnectionDelegate {
  OBJC_CLASS(H5CoreImageDownload, KJNetConnection);
  using Json = nlohmann::ordered_json;

  Ref<NSObject> init() override;
  void configure(const Ref<H5CoreImageLoader>& loader, std::string savePath,
                 const Ref<NSObject>& delegate, Json userInfo);
  // Null once the delegate is gone; the loader compares this value to find the loads to cancel.
  Ref<NSObject> imageDelegate() const { return imageDelegate_.lock(); }

  void netConnection_didReceiveResponse(const Ref<KJNetConnection>& connection,
                                        const Ref<NSHTTPURLResponse>& response) override;
  void netConnection_didReceiveData(const Ref<KJNetConnection>& connection,
                                    const std::string& data) override;
  void netConnectionFinished(const Ref<KJNetConnection>& connection) override;
  void netConnection_didFailWithError(const Ref<KJNetConnection>& connection,
                                      const Ref<NSError>& error) override;

 private:
  void succeed();
  void fail(const std::string& reason);
  void end();

  // Weak because the loader's running set owns the download; a strong reference back would close
  // an ownership cycle.
  WeakRef<H5CoreImageLoader> loader_;
  WeakRef<NSObject> imageDelegate_;
  std::string savePath_;
  Json userInfo_;
  long status_ = 0;
  ImageBytes body_;
};
