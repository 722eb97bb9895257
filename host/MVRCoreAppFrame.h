#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "host/H5WEWebEngine.h"
#include "host/MVRSharedText.h"
#include "platform/objc/NSObject.h"

class MVRAppContext;
class NXPlugin;

// A web view frame. It owns the plugins created for it (one per feature) and keeps a
// transcript of everything delivered to the page: callback results, synchronous answers and
// evaluated scripts, in order. Deliveries from other threads are moved to the main thread.
class MVRCoreAppFrame final : public NSObject {
  OBJC_CLASS(MVRCoreAppFrame, NSObject);
  using Json = nlohmann::ordered_json;
  using Listener = std::function<void(const Json& entry)>;
  // A streamed answer's text in its two pieces: the shared prefix, then the answer's own tail.
  using StreamListener = std::function<void(const std::string& callbackId, std::string_view shared,
                                            std::string_view tail)>;

  static Ref<MVRCoreAppFrame> make(std::string frameID, std::string name, std::string baseURL,
                                   const Ref<MVRAppContext>& context);

  const std::string& frameID() const { return frameID_; }
  const std::string& name() const { return name_; }
  const std::string& baseURL() const { return baseURL_; }
  void setBaseURL(std::string baseURL) { baseURL_ = std::move(baseURL); }
  // The page address the web engine shows; a "file:" URL for pages of the package.
  const std::string& pageurl() const { return baseURL_; }
  Ref<MVRAppContext> appContext() const { return context_.lock(); }
  // The engine that shows the frame's page, made with the frame.
  const Ref<H5WEWebEngine>& webEngine() const { return webEngine_; }
  bool isClosed() const { return closed_; }

  // Takes the text by value: a large answer moves into the transcript instead of being copied.
  void deliverCallback(const std::string& callbackId, std::string resultJSON);
  // A streamed answer: the first `length` bytes of `shared`, then `tail`, together JSON exactly
  // as the host's writer makes it (listeners may pass it on as is). The answers of one stream
  // share its growing text, so each costs its tail rather than a copy of all before it.
  void deliverCallback(const std::string& callbackId, std::shared_ptr<const MVRSharedText> shared,
                       std::size_t length, std::string tail);
  void recordSyncAnswer(const std::string& call, const std::string& answer);
  void evaluateJavaScript(const std::string& script);

  // Every entry so far: {"callbackId", "result"}, {"sync", "value"} or {"script"}.
  Json transcript() const;
  void setListener(Listener listener) { listener_ = std::move(listener); }
  // When set, hears streamed answers in place of the listener, their text neither joined nor
  // parsed.
  void setStreamListener(StreamListener listener) { streamListener_ = std::move(listener); }
  // Whether entries are kept for `transcript` (on by default, for tests). A long-running
  // application that only listens turns it off so answers are not held forever.
  void setKeepsTranscript(bool keeps) { keepsTranscript_ = keeps; }

  Ref<NXPlugin> pluginForFeature(const std::string& feature) const;
  void setPlugin(const std::string& feature, Ref<NXPlugin> plugin);
  std::vector<Ref<NXPlugin>> plugins() const;
  // Marks the frame closed and lets go of its plugins.
  void close();

  // The page's title as its script last set it (empty when none). A change calls the title
  // hook on a later main-queue turn, never from inside the running script.
  const std::string& docTitle() const { return docTitle_; }
  void setDocTitle(std::string title);
  void setTitleChangeHook(std::function<void()> hook) { titleChangeHook_ = std::move(hook); }

 private:
  // Entries keep the answer's text; it is parsed only when someone reads the transcript.
  struct Entry {
    const char* kind;  // "callbackId", "sync" or "script"
    std::string key;
    std::string text;  // all of it, or what follows the shared prefix
    std::shared_ptr<const MVRSharedText> shared;
    std::size_t sharedLength = 0;
  };
  void record(Entry entry);
  static Json toJson(const Entry& entry);

  std::string frameID_;
  std::string name_;
  std::string baseURL_;
  WeakRef<MVRAppContext> context_;
  Ref<H5WEWebEngine> webEngine_;
  std::vector<Entry> transcript_;
  mutable std::mutex transcriptLock_;
  Listener listener_;
  StreamListener streamListener_;
  bool keepsTranscript_ = true;
  std::map<std::string, Ref<NXPlugin>> plugins_;
  bool closed_ = false;
  std::string docTitle_;
  std::function<void()> titleChangeHook_;
};
