#include "host/MVRAppWindow.h"

#include <algorithm>

#include "host/NXPlugin.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/objc/ClassBuilder.h"

const char* const MVRCoreAppFrameDidCloseNotificationKey = "MVRCoreAppFrameDidCloseNotificationKey";

OBJC_IMPLEMENT(MVRAppWindow) {
  builder.method<&MVRAppWindow::getFrameByID>("getFrameByID:")
      .method<&MVRAppWindow::getFrameByName>("getFrameByName:");
}

Ref<MVRAppWindow> MVRAppWindow::make(const Ref<MVRAppContext>& context) {
  auto window = objc_new<MVRAppWindow>();
  window->context_ = context;
  return window;
}

Ref<MVRCoreAppFrame> MVRAppWindow::openFrame(const std::string& frameID, const std::string& name,
                                             const std::string& baseURL) {
  if (auto existing = getFrameByID(frameID)) return existing;
  auto frame = MVRCoreAppFrame::make(frameID, name, baseURL, context_.lock());
  frames_.push_back(frame);
  listenTo(frame);
  return frame;
}

void MVRAppWindow::setListener(Listener listener) {
  listener_ = std::move(listener);
  for (const auto& frame : frames_) listenTo(frame);
}

void MVRAppWindow::setStreamListener(StreamListener listener) {
  streamListener_ = std::move(listener);
  for (const auto& frame : frames_) listenTo(frame);
}

void MVRAppWindow::setKeepsTranscripts(bool keeps) {
  keepsTranscripts_ = keeps;
  for (const auto& frame : frames_) frame->setKeepsTranscript(keeps);
}

void MVRAppWindow::listenTo(const Ref<MVRCoreAppFrame>& frame) {
  frame->setKeepsTranscript(keepsTranscripts_);
  WeakRef<MVRCoreAppFrame> weak = frame;
  if (listener_) {
    frame->setListener([listener = listener_, weak](const nlohmann::ordered_json& entry) {
      if (auto strong = weak.lock()) listener(strong, entry);
    });
  }
  if (streamListener_) {
    frame->setStreamListener([listener = streamListener_, weak](const std::string& callbackId,
                                                                std::string_view shared,
                                                                std::string_view tail) {
      if (auto strong = weak.lock()) listener(strong, callbackId, shared, tail);
    });
  }
}

Ref<MVRCoreAppFrame> MVRAppWindow::getFrameByID(const std::string& frameID) const {
  for (const auto& frame : frames_) {
    if (frame->frameID() == frameID) return frame;
  }
  return nullptr;
}

Ref<MVRCoreAppFrame> MVRAppWindow::getFrameByName(const std::string& name) const {
  for (const auto& frame : frames_) {
    if (frame->name() == name) return frame;
  }
  return nullptr;
}

void MVRAppWindow::forEachPlugin(const std::function<void(const Ref<NXPlugin>&)>& visit) const {
  for (const auto& frame : std::vector<Ref<MVRCoreAppFrame>>(frames_)) {
    for (const auto& plugin : frame->plugins()) visit(plugin);
  }
}

void MVRAppWindow::closeFrame(const std::string& frameID) {
  auto frame = getFrameByID(frameID);
  if (frame == nullptr) return;
  forEachPlugin([&frame](const Ref<NXPlugin>& plugin) { plugin->onAppFrameWillClose(frame); });
  std::erase(frames_, frame);
  frame->close();
  NSNotificationCenter::defaultCenter().postNotificationName(MVRCoreAppFrameDidCloseNotificationKey,
                                                             frame);
}

void MVRAppWindow::closeAll() {
  while (!frames_.empty()) closeFrame(frames_.back()->frameID());
}
