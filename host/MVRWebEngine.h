#pragma once

#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "host/MVRScriptContext.h"
#include "platform/objc/NSObject.h"

class MVRCoreAppFrame;

// Posted (object: the frame) on a later turn once a frame has recovered from the loss of its
// page's content process.
inline constexpr const char* MVRCoreAppFrameRecoveryEventName = "MVRCoreAppFrameRecoveryEventName";

// A frame's script engine: one script context per committed page, made on the first script
// and used on the main thread only. Evaluations may be asked for from any thread; each runs on
// a later main-queue turn, in the order asked.
class MVRWebEngine : public NSObject {
  OBJC_CLASS(MVRWebEngine, NSObject);
  using Json = nlohmann::ordered_json;
  // Exactly one of: a value, an error text, or neither (undefined, a function, a cycle).
  using Completion = std::function<void(const std::optional<Json>& value,
                                        const std::optional<std::string>& error)>;

  // Native code evaluating into the page. The script is recorded in the frame's transcript at
  // once; its error, if any, goes to standard error. `completion` (may be empty) is called
  // exactly once, on the main thread, on a later turn than the call; when the frame is gone or
  // closed it gets an error and nothing runs.
  void evaluateJavaScript_completionHandler(const std::string& script, Completion completion);
  // The page's own code: not recorded, its error reported to `completion` only; otherwise as
  // above.
  void runPageScript(const std::string& script, Completion completion);

  // The frame committed a page: the next script runs in a fresh context that sees the frame's
  // address at that time. Main thread.
  void didCommitPage();
  // Loads the page's address again through the frame's navigation (a fresh context at its
  // commit). Main thread.
  virtual void reload();
  // The page's content process died: its context is dropped, the page reloads, and
  // MVRCoreAppFrameRecoveryEventName is posted on a later turn. Main thread.
  void webContentProcessDidTerminate();

  // Limits for contexts made from now on, in place of the settings' "webScript".
  void setScriptLimits(MVRScriptContext::Limits limits) { limits_ = limits; }
  // Bytes the current page's context holds; 0 before its first script. Main thread.
  std::size_t scriptBytesInUse() const;
  Ref<MVRCoreAppFrame> frame() const { return frame_.lock(); }

 protected:
  void setFrame(const Ref<MVRCoreAppFrame>& frame) { frame_ = frame; }
  MVRScriptContext::Limits limits() const;

 private:
  void run(std::string script, Completion completion, bool reportsErrors);
  MVRScriptContext::Result evaluate(const std::string& script);
  static MVRScriptContext::Page pageOf(const Ref<MVRCoreAppFrame>& frame);

  WeakRef<MVRCoreAppFrame> frame_;
  std::unique_ptr<MVRScriptContext> context_;
  std::optional<MVRScriptContext::Limits> limits_;
};
