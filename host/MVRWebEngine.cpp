/*
 * Runs scripts for one frame, turning each request into a main-queue task. Both public entry
 * points go through run(), which queues the work, and evaluate(), which makes the script context
 * when the first script needs it. didCommitPage() only drops that context, so the next script
 * builds another from the frame's state at that time. Page callbacks made in pageOf() lead back
 * from the script to the frame.
 */
#include "host/MVRWebEngine.h"

#include <cstdio>

#include "host/MVRCore.h"
#include "host/MVRCoreAppFrame.h"
#include "host/MVRPageMapFramework.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/objc/ClassBuilder.h"

OBJC_IMPLEMENT(MVRWebEngine) {
  builder.method<&MVRWebEngine::reload>("reload").method<&MVRWebEngine::didCommitPage>(
      "didCommitPage");
}

void MVRWebEngine::evaluateJavaScript_completionHandler(const std::string& script,
                                                        Completion completion) {
  // Recording happens during the call itself, ahead of the queued run, so the transcript has the
  // script even if the frame closes before its turn.
  if (auto frame = frame_.lock()) frame->evaluateJavaScript(script);
  run(script, std::move(completion), true);
}

void MVRWebEngine::runPageScript(const std::string& script, Completion completion) {
  run(script, std::move(completion), false);
}

void MVRWebEngine::run(std::string script, Completion completion, bool reportsErrors) {
  auto self = std::static_pointer_cast<MVRWebEngine>(shared_from_this());
  // The task holds the engine strongly, so a queued script still gets its completion when the
  // engine's other owners let go.
  dispatch_async(dispatch_get_main_queue(), [self, script = std::move(script),
                                             completion = std::move(completion), reportsErrors] {
    MVRScriptContext::Result result = self->evaluate(script);
    if (reportsErrors && result.error) {
      std::fprintf(stderr, "script error: %s\n", result.error->c_str());
    }
    if (completion) completion(result.value, result.error);
  });
}

MVRScriptContext::Result MVRWebEngine::evaluate(const std::string& script) {
  auto frame = frame_.lock();
  // The check is made when the task runs, not when the script was asked for, because the frame can
  // close in between.
  if (frame == nullptr || frame->isClosed()) return {std::nullopt, "Error: the page is gone"};
  if (context_ == nullptr) {
    MVRScriptContext::Page page = pageOf(frame);
    const bool maps = MVRPageMapFramework::isWanted(frame);
    // The map framework must be connected before the page description is moved into the context,
    // and its own script must run before the first script asked for.
    if (maps) MVRPageMapFramework::connect(page, frame);
    context_ = std::make_unique<MVRScriptContext>(limits(), std::move(page));
    if (maps) context_->evaluate(MVRPageMapFramework::script());
  }
  return context_->evaluate(script);
}

// The page's navigation from its script waits for a later turn: the script is still running.
MVRScriptContext::Page MVRWebEngine::pageOf(const Ref<MVRCoreAppFrame>& frame) {
  // The context keeps these callbacks, so they hold the frame weakly and do nothing once it is
  // gone.
  WeakRef<MVRCoreAppFrame> weakFrame = frame;
  MVRScriptContext::Page page{frame->pageurl(),
                              [weakFrame](const std::string& title) {
                                if (auto owner = weakFrame.lock()) owner->setDocTitle(title);
                              },
                              frame->frameID()};
  page.title = frame->webEngine()->document().title();
  page.navigate = [weakFrame](const std::string& url) {
    dispatch_async(dispatch_get_main_queue(), [weakFrame, url] {
      if (auto owner = weakFrame.lock())
        owner->loadPage_withBaseURL_additionalHttpHeaders(url, "", {});
    });
  };
  page.go = [weakFrame](int delta) {
    dispatch_async(dispatch_get_main_queue(), [weakFrame, delta] {
      auto owner = weakFrame.lock();
      if (owner == nullptr) return;
      if (delta < 0) owner->webEngine()->goBack();
      if (delta > 0) owner->webEngine()->goForward();
    });
  };
  return page;
}

// Limits set on the engine win, then the "webScript" settings; without a core or its settings, the
// defaults apply. They are read when a context is made, so a change leaves the current context as
// it is.
MVRScriptContext::Limits MVRWebEngine::limits() const {
  if (limits_) return *limits_;
  auto core = MVRCore::Instance();
  if (core == nullptr || core->settings() == nullptr) return {};
  return MVRScriptContext::Limits::fromSettings(core->settings()->item("webScript"));
}

void MVRWebEngine::didCommitPage() {
  context_.reset();
}

// Through the frame's navigation, so the page hears loading, loaded and the rest again; its
// commit gives the fresh context.
void MVRWebEngine::reload() {
  // With the frame gone there is no navigation to commit, so the context is dropped directly.
  if (auto frame = frame_.lock()) return frame->loadURL(frame->pageurl());
  didCommitPage();
}

void MVRWebEngine::webContentProcessDidTerminate() {
  // The context is dropped at once and not left to the reload's commit, so no later script runs in
  // the state of the lost page.
  context_.reset();
  reload();
  WeakRef<MVRCoreAppFrame> weakFrame = frame_;
  // The wait for a later turn lets the caller and the reload call return before observers run; a
  // frame released by then posts nothing.
  dispatch_async(dispatch_get_main_queue(), [weakFrame] {
    if (auto frame = weakFrame.lock()) {
      NSNotificationCenter::defaultCenter().postNotificationName(MVRCoreAppFrameRecoveryEventName,
                                                                 frame);
    }
  });
}

std::size_t MVRWebEngine::scriptBytesInUse() const {
  return context_ == nullptr ? 0 : context_->bytesInUse();
}
