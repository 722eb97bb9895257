#pragma once

#include <string>

#include "host/H5WEWebView.h"

// A frame's web engine: the web view it drives and the page it loaded.
class H5WEWebEngine final : public NSObject {
  OBJC_CLASS(H5WEWebEngine, NSObject);

  static Ref<H5WEWebEngine> make(const Ref<MVRCoreAppFrame>& frame);

  const Ref<H5WEWebView>& webview() const { return webview_; }
  // The page address; empty once the frame is gone.
  std::string pageurl() const;

 private:
  WeakRef<MVRCoreAppFrame> frame_;
  Ref<H5WEWebView> webview_;
};
