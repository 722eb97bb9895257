#include "host/H5WEWebView.h"

#include "host/MVRCoreAppFrame.h"
#include "platform/objc/ClassBuilder.h"

OBJC_IMPLEMENT(H5WEWebView) {
  builder.method<&H5WEWebView::URL>("URL").method<&H5WEWebView::evaluateJavaScript>(
      "evaluateJavaScript:");
}

Ref<H5WEWebView> H5WEWebView::make(const Ref<MVRCoreAppFrame>& frame) {
  auto view = objc_new<H5WEWebView>();
  view->frame_ = frame;
  return view;
}

std::string H5WEWebView::URL() const {
  auto frame = frame_.lock();
  return frame == nullptr ? std::string() : frame->pageurl();
}

void H5WEWebView::evaluateJavaScript(const std::string& script) {
  if (auto frame = frame_.lock()) frame->evaluateJavaScript(script);
}
