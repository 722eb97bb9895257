#pragma once

#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "host/MVRScriptContext.h"
#include "host/MVRScriptThread.h"
#include "platform/objc/NSObject.h"

class MVRCoreAppFrame;
class WXComponentManager;

// A native-rendered page shown by one frame: its instance id, its script world on a thread of
// its own, and the measures of its page units (750 across the screen). The page's script
// defines the globals the host calls into: `nativeModuleCall(payload)` answers synchronous
// module calls, `nativeMessage(message, originId)` takes messages from other windows.
class WXSDKInstance : public NSObject {
  OBJC_CLASS(WXSDKInstance, NSObject);
  using Json = nlohmann::ordered_json;
  // Exactly one of: a value, an error text, or neither (see MVRScriptContext::Result).
  using Completion = std::function<void(const std::optional<Json>& value,
                                        const std::optional<std::string>& error)>;

  // A new instance for the frame with a fresh id, findable by that id until released.
  static Ref<WXSDKInstance> make(const Ref<MVRCoreAppFrame>& frame);
  static Ref<WXSDKInstance> instanceWithID(const std::string& instanceId);
  ~WXSDKInstance() override;

  const std::string& instanceId() const { return instanceId_; }
  Ref<MVRCoreAppFrame> frame() const { return frame_.lock(); }
  // Page units across the screen, and points per page unit.
  static constexpr double viewportWidth() { return 750; }
  double pixelScaleFactor() const;

  // Runs the block on the page's script thread, after the blocks given before it; false, when
  // the page is gone, runs nothing.
  bool perform(std::function<void()> block);
  bool isScriptThread() const { return thread_->isCurrent(); }
  // The page's own script on its thread; `completion` (may be empty) is called once, on the
  // main thread, on a later turn.
  void runScript(std::string script, Completion completion);
  // `nativeModuleCall(payload)` on the script thread, its value; nothing when the page defines
  // no such function, the call throws or gives no JSON value, or no answer comes within 20 s
  // on the run loop's clock. Blocks the caller (any thread; inline on the script thread).
  std::optional<Json> callNativeModuleSync(const Json& payload);
  // `nativeMessage(message, originId)` on a later turn of the script thread.
  void fireMessage(const Json& message, const std::string& originId);
  // The page's components and modules, made on first use with a root view that fills the
  // frame. Main thread.
  WXComponentManager& componentManager();

  // The page is gone (its frame closed): queued work is dropped and nothing more runs.
  void destroyInstance();

 private:
  Ref<WXSDKInstance> self();

  std::string instanceId_;
  WeakRef<MVRCoreAppFrame> frame_;
  // Used on the script thread only.
  std::unique_ptr<MVRScriptContext> context_;
  std::unique_ptr<WXComponentManager> components_;
  std::unique_ptr<MVRScriptThread> thread_ = std::make_unique<MVRScriptThread>();
};
