#pragma once

#include <string>

#include "platform/objc/NSObject.h"

class MVRCoreAppFrame;

// The web view of a frame as native code and scripts see it: the page it shows and script
// evaluation into it. The frame owns its engine, the engine its web view.
class H5WEWebView final : public NSObject {
  OBJC_CLASS(H5WEWebView, NSObject);

  static Ref<H5WEWebView> make(const Ref<MVRCoreAppFrame>& frame);

  // The page address; empty once the frame is gone.
  std::string URL() const;
  void evaluateJavaScript(const std::string& script);

 private:
  WeakRef<MVRCoreAppFrame> frame_;
};
