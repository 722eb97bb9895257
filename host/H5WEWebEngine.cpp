#include "host/H5WEWebEngine.h"

#include "host/MVRCoreAppFrame.h"
#include "platform/objc/ClassBuilder.h"

OBJC_IMPLEMENT(H5WEWebEngine) {
  builder.method<&H5WEWebEngine::webview>("webview").method<&H5WEWebEngine::pageurl>("pageurl");
}

Ref<H5WEWebEngine> H5WEWebEngine::make(const Ref<MVRCoreAppFrame>& frame) {
  auto engine = objc_new<H5WEWebEngine>();
  engine->frame_ = frame;
  engine->webview_ = H5WEWebView::make(frame);
  return engine;
}

std::string H5WEWebEngine::pageurl() const {
  auto frame = frame_.lock();
  return frame == nullptr ? std::string() : frame->pageurl();
}
