#include "host/MVRCoreAppFrame.h"

#include "host/MVRAppContext.h"
#include "host/NXPlugin.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/NSThread.h"
#include "platform/objc/ClassBuilder.h"

OBJC_IMPLEMENT(MVRCoreAppFrame) {
  builder.method<&MVRCoreAppFrame::frameID>("frameID")
      .method<&MVRCoreAppFrame::baseURL>("baseURL")
      .method<&MVRCoreAppFrame::pageurl>("pageurl")
      .method<&MVRCoreAppFrame::evaluateJavaScript>("evaluateJavaScript:");
}

Ref<MVRCoreAppFrame> MVRCoreAppFrame::make(std::string frameID, std::string name,
                                           std::string baseURL, const Ref<MVRAppContext>& context) {
  auto frame = objc_new<MVRCoreAppFrame>();
  frame->frameID_ = std::move(frameID);
  frame->name_ = std::move(name);
  frame->baseURL_ = std::move(baseURL);
  frame->context_ = context;
  return frame;
}

void MVRCoreAppFrame::deliverCallback(const std::string& callbackId,
                                      const std::string& resultJSON) {
  Json result = Json::parse(resultJSON, nullptr, false);
  if (result.is_discarded()) result = resultJSON;
  record(Json{{"callbackId", callbackId}, {"result", std::move(result)}});
}

void MVRCoreAppFrame::recordSyncAnswer(const std::string& call, const std::string& answer) {
  Json value = Json::parse(answer, nullptr, false);
  if (value.is_discarded()) value = answer;
  record(Json{{"sync", call}, {"value", std::move(value)}});
}

void MVRCoreAppFrame::evaluateJavaScript(const std::string& script) {
  record(Json{{"script", script}});
}

// Pages only ever hear from the main thread, in the order the answers were produced there.
void MVRCoreAppFrame::record(Json entry) {
  if (!NSThread::isMainThread()) {
    auto self = std::static_pointer_cast<MVRCoreAppFrame>(shared_from_this());
    dispatch_async(dispatch_get_main_queue(),
                   [self, entry = std::move(entry)]() mutable { self->record(std::move(entry)); });
    return;
  }
  if (closed_) return;
  {
    std::lock_guard guard(transcriptLock_);
    transcript_.push_back(entry);
  }
  if (listener_) listener_(entry);
}

MVRCoreAppFrame::Json MVRCoreAppFrame::transcript() const {
  std::lock_guard guard(transcriptLock_);
  return Json(transcript_);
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
