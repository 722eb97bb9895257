#include "host/H5WEWebEngine.h"

#include "host/MVRCoreAppFrame.h"
#include "platform/objc/ClassBuilder.h"

OBJC_IMPLEMENT(H5WEWebEngine) {
  builder.method<&H5WEWebEngine::webview>("webview").method<&H5WEWebEngine::pageurl>("pageurl");
}

Ref<H5WEWebEngine> H5WEWebEngine::make(const Ref<MVRCoreAppFrame>& frame) {
  auto engine = objc_new<H5WEWebEngine>();
  engine->setFrame(frame);
  engine->webview_ = H5WEWebView::make(frame);
  return engine;
}

std::string H5WEWebEngine::pageurl() const {
  auto owner = frame();
  return owner == nullptr ? std::string() : owner->pageurl();
}
