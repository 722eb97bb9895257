/*
 * Gives a frame's web view its native and script-facing surface and paints the loaded page as
 * plain text. Address and script calls go through a weakly held frame to that frame's page address
 * or engine, so they have a fallback once the frame is gone. The text arrives through
 * setDocumentText and is drawn on the next drawRect.
 */
#include "host/H5WEWebView.h"

#include "host/MVRCoreAppFrame.h"
#include "platform/foundation/Dispatch.h"
#include "platform/graphics/TextLayout.h"
#include "platform/graphics/UIGraphics.h"
#include "platform/objc/ClassBuilder.h"

OBJC_IMPLEMENT(H5WEWebView) {
  builder.method<&H5WEWebView::URL>("URL").method<&H5WEWebView::evaluateJavaScript>(
      "evaluateJavaScript:");
}

Ref<H5WEWebView> H5WEWebView::make(const Ref<MVRCoreAppFrame>& frame) {
  auto view = objc_new<H5WEWebView>();
  // Held weakly: the frame owns the engine and the engine this view, so a strong reference would
  // close a cycle.
  view->frame_ = frame;
  view->setBackgroundColor(UIColor::whiteColor());
  return view;
}

std::string H5WEWebView::URL() const {
  auto frame = frame_.lock();
  return frame == nullptr ? std::string() : frame->pageurl();
}

void H5WEWebView::evaluateJavaScript(const std::string& script) {
  evaluateJavaScript_completionHandler(script, nullptr);
}

void H5WEWebView::evaluateJavaScript_completionHandler(const std::string& script,
                                                       MVRWebEngine::Completion completion) {
  auto frame = frame_.lock();
  if (frame != nullptr && frame->webEngine() != nullptr) {
    frame->webEngine()->evaluateJavaScript_completionHandler(script, std::move(completion));
    return;
  }
  if (!completion) return;
  // Posted rather than called here, so the caller's completion never runs before this method has
  // returned.
  dispatch_async(dispatch_get_main_queue(), [completion = std::move(completion)] {
    completion(std::nullopt, std::string("Error: the page is gone"));
  });
}

void H5WEWebView::setDocumentText(std::string text) {
  documentText_ = std::move(text);
  setNeedsDisplay();
}

namespace {
constexpr double kPageMargin = 8;  // points, as a browser's default body margin
}

void H5WEWebView::drawRect(CGRect rect) {
  CGContextRef context = UIGraphicsGetCurrentContext();
  if (documentText_.empty() || context == nullptr) return;
  TextStyle style;
  style.numberOfLines = 0;
  style.lineBreakMode = NSLineBreakByWordWrapping;
  // Insets all four sides: a 320 by 480 rect leaves 304 by 464 for the text.
  TextLayout::drawInRect(context, documentText_, style,
                         CGRectInset(rect, kPageMargin, kPageMargin));
}
