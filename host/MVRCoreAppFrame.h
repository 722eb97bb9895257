#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "host/H5WEWebEngine.h"
#include "host/MVRCoreAppFrameNotifications.h"
#include "host/MVRKeyEventDelegate.h"
#include "host/MVRSharedText.h"
#include "platform/uikit/UIView.h"

class MVRAppContext;
class MVRTitleNView;
class NXPlugin;
class UIActivityIndicatorView;
class WXSDKInstance;

// A web view frame: a window of the application (a view the application window shows, hides
// and closes) that owns the plugins created for it (one per feature) and keeps a transcript of
// everything delivered to the page: callback results, synchronous answers and evaluated
// scripts, in order. Deliveries from other threads are moved to the main thread; everything
// else is main thread only.
class MVRCoreAppFrame : public UIView {
  OBJC_CLASS(MVRCoreAppFrame, UIView);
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
  // Whether recordSyncAnswer would pass on or keep anything, so a caller can skip naming the
  // call when nobody hears it.
  bool recordsSyncAnswers() const;
  void evaluateJavaScript(const std::string& script);
  // The page map framework's `execCallback`: the id and the payload as JSON text.
  void deliverMapCallback(const std::string& callbackId, std::string argsJSON);
  // Runs the script in the page through the web engine (see MVRWebEngine).
  void evaluateJavaScript_completionHandler(const std::string& script,
                                            MVRWebEngine::Completion completion) {
    webEngine_->evaluateJavaScript_completionHandler(script, std::move(completion));
  }

  // Every entry so far: {"callbackId", "result"}, {"sync", "value"}, {"script"} or
  // {"mapCallback", "args"}.
  Json transcript() const;
  void setListener(Listener listener) { listener_ = std::move(listener); }
  // When set, hears streamed answers in place of the listener, their text neither joined nor
  // parsed.
  void setStreamListener(StreamListener listener) { streamListener_ = std::move(listener); }
  // Whether entries are kept for `transcript` (on by default, for tests). A long-running
  // application that only listens turns it off so answers are not held forever.
  void setKeepsTranscript(bool keeps) { keepsTranscript_ = keeps; }

  // The window's identity: its id (also its view id), its name and the page's extras.
  const std::string& viewUUID() const { return frameID_; }
  const std::string& viewName() const { return name_; }
  // A dictionary, or null for none.
  const Json& userData() const { return userData_; }
  void setUserData(Json data) { userData_ = data.is_object() ? std::move(data) : Json(); }
  // Listening window id -> the callback id on which it hears this window's events.
  const Json& callBackHash() const { return callBackHash_; }
  std::string callbackIdForFrame(const std::string& frameID) const;
  // An empty callback id removes the entry.
  void setCallbackId_forFrame(const std::string& callbackId, const std::string& frameID);

  // Where the window belongs: 1 a window of the application window (the default), 0 a frame
  // placed outside it (a show first takes it out), 4 a frame another owner shows (the window
  // calls leave it alone).
  long belongTo() const { return belongTo_; }
  void setBelongTo(long belongTo) { belongTo_ = belongTo; }
  // 0 the launch window, 1 a window a page created.
  long kind() const { return kind_; }
  void setKind(long kind) { kind_ = kind; }
  // The window's own transition time, seconds.
  double duration() const { return duration_; }
  void setDuration(double seconds) { duration_ = seconds; }
  // Ids of the window that opened this one and of the window this one is a child of.
  const std::string& opener() const { return opener_; }
  void setOpener(std::string frameID) { opener_ = std::move(frameID); }
  const std::string& parent() const { return parent_; }
  void setParent(std::string frameID) { parent_ = std::move(frameID); }
  // Set while an animated close runs: lookups that skip closing windows no longer find it.
  bool isClosing() const { return closing_; }
  void setClosing(bool closing) { closing_ = closing; }

  // The styles the window was created with (a dictionary, or null).
  virtual const Json& options() const { return styles_; }
  // Later styles over the earlier ones, key by key, applied (the title bar and docked
  // children follow); a non-dictionary changes nothing.
  void setOptions(const Json& styles);
  // The styles as the page reads them back: a dictionary, empty when none.
  Json bulidJSOption() const { return styles_.is_object() ? styles_ : Json::object(); }
  // How the soft keyboard treats the window for now; recorded only.
  void setSoftinputTemporary(const Json& options) { softinputTemporary_ = options; }
  const Json& softinputTemporary() const { return softinputTemporary_; }
  // {"top": points}: a downward drag on the page longer than that posts slideBounce
  // ({"offset": points dragged}); null turns it off.
  void setBounce(const Json& style);
  void resetBounce() { bounce_ = Json(); }
  const Json& bounce() const { return bounce_; }
  // Style sheets kept for the page (no engine applies them). A file must lie inside the
  // application's roots and be at most 1 MB; otherwise nothing changes.
  void setCssText(const std::string& css) { cssText_ = css; }
  void setCssFile(const std::string& path);
  const std::string& cssText() const { return cssText_; }

  // The title bar ("titleNView" style); null without one. The methods take the page's whole
  // parameters [id, [value, ...]]; button ones read value 0 as {"index", "text"?}.
  const Ref<MVRTitleNView>& titleNView() const { return titleNView_; }
  void setTitleNViewSearchInputFocus(const Json& params);
  void setTitleNViewSearchInputText(const Json& params);
  std::string getTitleNViewSearchInputText(const Json& params) const;
  void setTitleNViewButtonStyle(const Json& params);
  void setTitleNViewButtonBadge(const Json& params);
  void removeTitleNViewButtonBadge(const Json& params);
  void showTitleNViewButtonRedDot(const Json& params);
  void hideTitleNViewButtonRedDot(const Json& params);

  // {"support": bool, "height": points (50 by default)}: a downward drag past the height
  // begins a refresh. A refresh shows the indicator and posts the refresh-end notification
  // (the page's refresh); endPullToRefresh hides the indicator.
  void setPullToRefresh(const Json& options);
  void beginPullToRefresh();
  void endPullToRefresh();
  bool isRefreshing() const;
  // The page was dragged down by `distance` points and let go.
  void pageDraggedDown(double distance);

  // A child window taken into this one (its old place left when `replace`), laid out by its
  // styles; "dock": "top" | "bottom" pins it to that edge at its "height" across the width and
  // shrinks this window's page by as much.
  void setNViewSuperView_replace(const Ref<MVRCoreAppFrame>& child, bool replace);
  void layoutChildren();
  // Takes the place the styles give within `bounds`.
  void NWindowShowSetOptionAnimationDestLayoutRect(CGRect bounds);
  void layoutSubviews() override;
  // Applies layout styles (see MVRFrameStyle): place, background, opacity, gestures.
  void applyStyles(const Json& styles);
  // Takes the place the styles give within a container of `size`, unless layout is prevented.
  void layoutInContainer(CGSize size);
  // A closing window keeps the place it has, whatever its container does.
  // Recorded as a host call.
  void setPreventLayout(bool prevent);
  bool preventLayout() const { return preventLayout_; }
  // "close", "hide" or "none": what a drag from the left edge past half the width does.
  const std::string& popGesture() const { return popGesture_; }
  // Views that travel with the window during a transition, in front of its page.
  void appendFllowNView(const Ref<UIView>& view);
  // The windows appended to this one (1); any other value adds the follow views.
  std::vector<Ref<UIView>> children(long which) const;
  void addChildFrame(const Ref<MVRCoreAppFrame>& child);

  // Navigation through the web engine (see H5WEWebEngine): the address is taken at once;
  // loading, progress, loaded, rendering and rendered are posted on later turns, one a turn,
  // or failed when the page cannot be had. A newer load ends the older one's posts.
  void loadURL(const std::string& url);
  // `url` relative to `baseURL` (empty: the page's own address); page paths ("_www/...")
  // become file URLs inside the application's roots. `headers` (a dictionary) go with an
  // http(s) request.
  void loadPage_withBaseURL_additionalHttpHeaders(const std::string& url,
                                                  const std::string& baseURL, const Json& headers);
  // Bytes in `textEncodingName`; only a local file URL serves as base URL (a remote one is
  // dropped, with a diagnostic).
  void loadData_MIMEType_textEncodingName_baseURL(std::string data, std::string mimeType,
                                                  std::string textEncodingName,
                                                  const std::string& baseURL);
  void reload();
  // A page kept to load later (a window of a group loads when its page is first selected).
  void setPendingURL(std::string url) { pendingURL_ = std::move(url); }
  // Loads the kept page, once; nothing when none is kept.
  void loadPendingURL();
  // A fresh web view: no page, no history, a new script context.
  void rebulidWebViewWithOptions(const Json& options);
  // {"match": pattern}: navigations matching it are posted (URL-override notification with
  // {"url"}), not loaded.
  void overrideUrlLoading(const Json& options);
  void postOverrideUrlLoading(const std::string& url);
  // The page's test hook: the value is kept.
  void test(const Json& value) { testValue_ = value; }
  const Json& testValue() const { return testValue_; }
  // Script files run in each new page context; page paths, resolved against the page. A path
  // outside the application's roots is ignored.
  void setPreloadJsFile(const std::string& path);
  void appendPreloadJsFile(const std::string& path);
  // The engine's hooks: a navigation took its address; the page finished loading.
  void beginNavigation(const std::string& address);
  void webViewDidFinishLoad();
  const std::string& currenLocationHref() const { return baseURL_; }
  bool isLoaded() const { return loaded_; }
  // A window that shows a native-rendered page: the id its modules are reached by (else null).
  const Json& weexInstanceId() const { return weexInstanceId_; }
  void setWeexInstanceId(Json id) { weexInstanceId_ = std::move(id); }
  // The native-rendered page the window shows (null for a web page); setting one sets the id.
  // The page stops when the window closes.
  const Ref<WXSDKInstance>& weexInstance() const { return weexInstance_; }
  void setWeexInstance(Ref<WXSDKInstance> instance);
  // Hands a message to the native-rendered page, with the sending window's name as origin;
  // nothing for a web page.
  void fireWeexMessage_fromAppFrame(const Json& message, const Ref<MVRCoreAppFrame>& from);
  // Whether the title bar reaches under the status bar.
  bool isTitleNViewAppendStatusbarHeight() const { return titleNViewAppendsStatusBar_; }
  void setTitleNViewAppendStatusbarHeight(bool appends) { titleNViewAppendsStatusBar_ = appends; }
  // The page's favourite and share options (dictionaries, or null).
  const Json& mFavoriteOptions() const { return favoriteOptions_; }
  void setMFavoriteOptions(Json options) { favoriteOptions_ = std::move(options); }
  const Json& mShareOptions() const { return shareOptions_; }
  void setMShareOptions(Json options) { shareOptions_ = std::move(options); }
  // The page asked for the window's touches.
  void needTouchEvent() { wantsTouchEvents_ = true; }
  bool wantsTouchEvents() const { return wantsTouchEvents_; }
  // The native views inside the window, in their order.
  std::vector<Ref<UIView>> allSubNViews() const;
  // A view or child window a page put into this window under `key` (a later one under the
  // same key takes the key over): a window becomes a child window, a native view takes the
  // place its styles give. A view that holds this window is refused.
  void appendNView_forKey(const Ref<UIView>& view, const std::string& key);
  // Takes the view put in under `key` out of this window; answers whether it was here.
  bool removedNViewById(const std::string& key);
  // Takes a view (a child window loses its parent) out of this window; answers whether it was
  // here.
  bool removedNView(const Ref<UIView>& view);
  // Lays the window's contents out again at once.
  void layoutApplyOptions() { layoutChildren(); }
  // [{"id": key, "styles": dictionary}, ...]: each native view put in under a listed key takes
  // the new styles; the window is laid out again. Other entries are skipped.
  void updateSubNViews(const Json& list);
  // Hardware keys offered to this window go to its dispatcher's delegates.
  const Ref<MVRKeyEventDelegate>& keyEventDelegate() const { return keyEventDelegate_; }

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
    const char* kind;  // "callbackId", "sync", "script" or "mapCallback"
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

  void showPageView();
  std::string resolve(const std::string& url, const std::string& baseURL) const;
  std::string preloadPath(const std::string& path) const;

  Json userData_;
  Json callBackHash_ = Json::object();
  long belongTo_ = 1;
  long kind_ = 0;
  double duration_ = 0.3;
  std::string opener_;
  std::string parent_;
  bool closing_ = false;
  Json styles_;
  bool preventLayout_ = false;
  std::string popGesture_ = "none";
  std::vector<WeakRef<UIView>> followViews_;
  std::vector<WeakRef<MVRCoreAppFrame>> childFrames_;
  std::map<std::string, WeakRef<UIView>> nviews_;
  std::string pendingURL_;
  bool loaded_ = false;
  Json testValue_;
  Ref<MVRKeyEventDelegate> keyEventDelegate_ = objc_new<MVRKeyEventDelegate>();
  Json weexInstanceId_;
  Ref<WXSDKInstance> weexInstance_;
  bool titleNViewAppendsStatusBar_ = false;
  Json favoriteOptions_;
  Json shareOptions_;
  bool wantsTouchEvents_ = false;
  std::string docTitle_;
  std::function<void()> titleChangeHook_;
  Json softinputTemporary_;
  Json bounce_;
  std::string cssText_;
  Ref<MVRTitleNView> titleNView_;
  Json pullToRefresh_;
  Ref<UIActivityIndicatorView> refreshIndicator_;

  void applyLook();
  void applyTitleNView();
  double pullHeight() const;
  long titleButtonIndex(const Json& params) const;
};
