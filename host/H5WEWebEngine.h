#pragma once

#include <string>

#include "host/H5WEWebView.h"
#include "host/MVRWebEngine.h"

// The web engine a frame is made with: the web view it drives and the page it loaded.
class H5WEWebEngine final : public MVRWebEngine {
  OBJC_CLASS(H5WEWebEngine, MVRWebEngine);

  static Ref<H5WEWebEngine> make(const Ref<MVRCoreAppFrame>& frame);

  const Ref<H5WEWebView>& webview() const { return webview_; }
  // The page address; empty once the frame is gone.
  std::string pageurl() const;

 private:
  Ref<H5WEWebView> webview_;
};
