#include "host/MVRCoreAppFrame.h"

#include "host/MVRAppContext.h"
#include "host/NXPlugin.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/JSONReader.h"
#include "platform/foundation/NSThread.h"
#include "platform/objc/ClassBuilder.h"

OBJC_IMPLEMENT(MVRCoreAppFrame) {
  builder.method<&MVRCoreAppFrame::frameID>("frameID")
      .method<&MVRCoreAppFrame::baseURL>("baseURL")
      .method<&MVRCoreAppFrame::pageurl>("pageurl")
      .method<&MVRCoreAppFrame::webEngine>("webEngine")
      .method<&MVRCoreAppFrame::evaluateJavaScript>("evaluateJavaScript:");
}

Ref<MVRCoreAppFrame> MVRCoreAppFrame::make(std::string frameID, std::string name,
                                           std::string baseURL, const Ref<MVRAppContext>& context) {
  auto frame = objc_new<MVRCoreAppFrame>();
  frame->frameID_ = std::move(frameID);
  frame->name_ = std::move(name);
  frame->baseURL_ = std::move(baseURL);
  frame->context_ = context;
  frame->webEngine_ = H5WEWebEngine::make(frame);
  return frame;
}

void MVRCoreAppFrame::deliverCallback(const std::string& callbackId, std::string resultJSON) {
  record({"callbackId", callbackId, std::move(resultJSON)});
}

void MVRCoreAppFrame::deliverCallback(const std::string& callbackId,
                                      std::shared_ptr<const MVRSharedText> shared,
                                      std::size_t length, std::string tail) {
  record({"callbackId", callbackId, std::move(tail), std::move(shared), length});
}

void MVRCoreAppFrame::recordSyncAnswer(const std::string& call, const std::string& answer) {
  // Nobody listens and nothing is kept (a running page's frame without a printer): the
  // answer is not copied into an entry only to be dropped.
  if (NSThread::isMainThread() && !listener_ && !streamListener_ && !keepsTranscript_) return;
  record({"sync", call, answer});
}

void MVRCoreAppFrame::evaluateJavaScript(const std::string& script) {
  record({"script", "", script});
}

// Answers that are not JSON (a synchronous "undefined", say) stay texts.
MVRCoreAppFrame::Json MVRCoreAppFrame::toJson(const Entry& entry) {
  if (std::string_view(entry.kind) == "script") return Json{{"script", entry.text}};
  std::string joined;
  if (entry.shared) {
    entry.shared->read(entry.sharedLength, [&joined](std::string_view shared) { joined = shared; });
    joined += entry.text;
  }
  const std::string& text = entry.shared ? joined : entry.text;
  Json value = JSONReader::parse(text);
  if (value.is_discarded()) value = text;
  const char* valueKey = std::string_view(entry.kind) == "sync" ? "value" : "result";
  return Json{{entry.kind, entry.key}, {valueKey, std::move(value)}};
}

// Pages only ever hear from the main thread, in the order the answers were produced there.
void MVRCoreAppFrame::record(Entry entry) {
  if (!NSThread::isMainThread()) {
    auto self = std::static_pointer_cast<MVRCoreAppFrame>(shared_from_this());
    dispatch_async(dispatch_get_main_queue(),
                   [self, entry = std::move(entry)]() mutable { self->record(std::move(entry)); });
    return;
  }
  if (closed_) return;
  if (entry.shared && streamListener_) {
    entry.shared->read(entry.sharedLength, [this, &entry](std::string_view shared) {
      streamListener_(entry.key, shared, entry.text);
    });
  } else if (listener_) {
    listener_(toJson(entry));
  }
  if (!keepsTranscript_) return;
  std::lock_guard guard(transcriptLock_);
  transcript_.push_back(std::move(entry));
}

MVRCoreAppFrame::Json MVRCoreAppFrame::transcript() const {
  std::lock_guard guard(transcriptLock_);
  Json list = Json::array();
  for (const Entry& entry : transcript_) list.push_back(toJson(entry));
  return list;
}

Ref<NXPlugin> MVRCoreAppFrame::pluginForFeature(const std::string& feature) const {
  auto found = plugins_.find(feature);
  return found == plugins_.end() ? nullptr : found->second;
}

void MVRCoreAppFrame::setPlugin(const std::string& feature, Ref<NXPlugin> plugin) {
  plugins_[feature] = std::move(plugin);
}

std::vector<Ref<NXPlugin>> MVRCoreAppFrame::plugins() const {
  std::vector<Ref<NXPlugin>> list;
  for (const auto& [feature, plugin] : plugins_) list.push_back(plugin);
  return list;
}

void MVRCoreAppFrame::close() {
  closed_ = true;
  plugins_.clear();
}

void MVRCoreAppFrame::setDocTitle(std::string title) {
  if (title == docTitle_) return;
  docTitle_ = std::move(title);
  WeakRef<MVRCoreAppFrame> weak = std::static_pointer_cast<MVRCoreAppFrame>(shared_from_this());
  dispatch_async(dispatch_get_main_queue(), [weak] {
    if (auto frame = weak.lock(); frame != nullptr && frame->titleChangeHook_) {
      frame->titleChangeHook_();
    }
  });
}
