#pragma once

#include <string>

#include "host/MVRWebEngine.h"
#include "platform/uikit/UIView.h"

class MVRCoreAppFrame;

// The web view of a frame as native code and scripts see it: the view that shows the page,
// its address and script evaluation into it (through the frame's engine). The frame owns its
// engine, the engine its web view.
class H5WEWebView final : public UIView {
  OBJC_CLASS(H5WEWebView, UIView);

  static Ref<H5WEWebView> make(const Ref<MVRCoreAppFrame>& frame);

  // The page address; empty once the frame is gone.
  std::string URL() const;
  // Recorded and run in the page, answering nobody.
  void evaluateJavaScript(const std::string& script);
  // As the engine's; a view whose frame is gone answers with an error on a later turn.
  void evaluateJavaScript_completionHandler(const std::string& script,
                                            MVRWebEngine::Completion completion);

  // The committed page's text, painted over the background in black.
  void setDocumentText(std::string text);
  const std::string& documentText() const { return documentText_; }
  void drawRect(CGRect rect) override;

 private:
  WeakRef<MVRCoreAppFrame> frame_;
  std::string documentText_;
};
