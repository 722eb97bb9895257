#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "host/H5WEWebView.h"
#include "host/MVRHTMLDocument.h"
#include "host/MVRPageLoader.h"
#include "host/MVRWebEngine.h"

// The web engine a frame is made with: the web view it drives, the page it loaded and its
// navigation. A navigation takes its address at once; loading and a progress of 0.1 are posted
// on the next turns, then the page is fetched; once it arrives it is committed (a fresh script
// context, the title, the text the web view shows, the preload scripts run) and progress 1,
// loaded, rendering and rendered follow, one a turn. A page that cannot be had posts the
// failed notification instead. A newer navigation or `stopLoading` ends the older one.
// Main thread only.
class H5WEWebEngine final : public MVRWebEngine {
  OBJC_CLASS(H5WEWebEngine, MVRWebEngine);
  using Json = nlohmann::ordered_json;

  static Ref<H5WEWebEngine> make(const Ref<MVRCoreAppFrame>& frame);

  const Ref<H5WEWebView>& webview() const { return webview_; }
  // The page address; empty once the frame is gone.
  std::string pageurl() const;

  // A new entry of the back/forward list (those ahead of the current one are dropped). A URL
  // matching the override pattern is not loaded: the frame posts it instead.
  void loadRequest(const std::string& url, const Json& headers);
  // Shows bytes already had, under `baseURL` (empty: "about:blank"), as a new entry.
  void loadData(std::string bytes, std::string mimeType, std::string charset,
                const std::string& baseURL);
  void stopLoading();
  bool isLoading() const { return loading_; }
  void reload() override;
  void goBack();
  void goForward();
  bool canGoBack() const { return !entries_.empty() && index_ > 0; }
  bool canGoForward() const { return index_ + 1 < entries_.size(); }
  // The address of the current entry; empty before the first.
  std::string requestURL() const;
  // Drops the page, its history and its script context: a fresh web view.
  void clear();

  // {"match": a regular expression}: matching navigations are posted, not loaded. Anything
  // else switches the override off.
  void setOverrideOptions(const Json& options) { overrideOptions_ = options; }
  // Whether `url` matches the override pattern, decided by a script context under the page
  // script budget (a hostile pattern runs out of steps and matches nothing).
  bool overridesURL(const std::string& url) const;

  // Script files (system paths) run in each new page context before the page is loaded.
  void setPreloadScripts(std::vector<std::string> paths) { preloadScripts_ = std::move(paths); }
  void appendPreloadScript(const std::string& path) { preloadScripts_.push_back(path); }
  const std::vector<std::string>& preloadScripts() const { return preloadScripts_; }
  const MVRHTMLDocument& document() const { return document_; }

 private:
  struct Entry {
    std::string url;
    Json headers;
    // A page given as bytes (loadData), shown again as is on reload.
    std::optional<MVRPageLoader::Page> data;
  };
  void push(Entry entry);
  void navigate();
  void step(unsigned long generation, std::size_t step);
  void fetch(unsigned long generation);
  void arrived(unsigned long generation, std::optional<MVRPageLoader::Page> page,
               const std::string& error);
  void commit(MVRHTMLDocument document);
  void runPreloadScripts();
  void fail(const std::string& reason);
  void later(unsigned long generation, std::size_t step);

  Ref<H5WEWebView> webview_;
  Ref<MVRPageLoader> loader_ = objc_new<MVRPageLoader>();
  std::vector<Entry> entries_;
  std::size_t index_ = 0;
  unsigned long generation_ = 0;
  bool loading_ = false;
  MVRHTMLDocument document_;
  Json overrideOptions_;
  std::vector<std::string> preloadScripts_;
};
