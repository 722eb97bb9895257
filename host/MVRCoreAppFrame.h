#pragma once

#include <functional>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "host/H5WEWebEngine.h"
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
  void recordSyncAnswer(const std::string& call, const std::string& answer);
  void evaluateJavaScript(const std::string& script);

  // Every entry so far: {"callbackId", "result"}, {"sync", "value"} or {"script"}.
  Json transcript() const;
  void setListener(Listener listener) { listener_ = std::move(listener); }
  // Whether entries are kept for `transcript` (on by default, for tests). A long-running
  // application that only listens turns it off so answers are not held forever.
  void setKeepsTranscript(bool keeps) { keepsTranscript_ = keeps; }

  Ref<NXPlugin> pluginForFeature(const std::string& feature) const;
  void setPlugin(const std::string& feature, Ref<NXPlugin> plugin);
  std::vector<Ref<NXPlugin>> plugins() const;
  // Marks the frame closed and lets go of its plugins.
  void close();

 private:
  // Entries keep the answer's text; it is parsed only when someone reads the transcript.
  struct Entry {
    const char* kind;  // "callbackId", "sync" or "script"
    std::string key;
    std::string text;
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
  bool keepsTranscript_ = true;
  std::map<std::string, Ref<NXPlugin>> plugins_;
  bool closed_ = false;
};
