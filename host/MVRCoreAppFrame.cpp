/*
 * Implements a page window: a view that holds a web page, its title bar, child windows and native
 * views. Outgoing answers and scripts all pass through record, which moves them to the main thread
 * and gives them to a listener, the transcript or both. Addresses are resolved against baseURL_,
 * which beginNavigation replaces for each new page. Styles are kept as JSON in styles_, and
 * applyLook, applyTitleNView and the layout methods read them from there. Child, follow and native
 * views are tracked by weak references, while the view tree holds them. After close, new entries
 * are dropped.
 */
#include "host/MVRCoreAppFrame.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <utility>

#include "host/KJPathUtil.h"
#include "host/MVRAppContext.h"
#include "host/MVRCore.h"
#include "host/MVRFrameGestures.h"
#include "host/MVRFrameStyle.h"
#include "host/MVRNView.h"
#include "host/MVRStrings.h"
#include "host/MVRTitleNView.h"
#include "host/NXPlugin.h"
#include "host/WXSDKInstance.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/JSONReader.h"
#include "platform/foundation/NSArray.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/NSNumber.h"
#include "platform/foundation/NSThread.h"
#include "platform/objc/ClassBuilder.h"
#include "platform/objc/MessageSend.h"
#include "platform/uikit/UIActivityIndicatorView.h"

OBJC_IMPLEMENT(MVRCoreAppFrame) {
  builder.method<&MVRCoreAppFrame::frameID>("frameID")
      .method<&MVRCoreAppFrame::baseURL>("baseURL")
      .method<&MVRCoreAppFrame::pageurl>("pageurl")
      .method<&MVRCoreAppFrame::webEngine>("webEngine")
      .method<&MVRCoreAppFrame::evaluateJavaScript>("evaluateJavaScript:")
      .method<&MVRCoreAppFrame::viewUUID>("viewUUID")
      .method<&MVRCoreAppFrame::viewName>("viewName")
      .method<&MVRCoreAppFrame::belongTo>("belongTo")
      .method<&MVRCoreAppFrame::kind>("kind")
      .method<&MVRCoreAppFrame::duration>("duration")
      .method<&MVRCoreAppFrame::isLoaded>("isLoaded")
      .method<&MVRCoreAppFrame::currenLocationHref>("currenLocationHref")
      .method<&MVRCoreAppFrame::setPreventLayout>("setPreventLayout:")
      .method<&MVRCoreAppFrame::appendFllowNView>("appendFllowNView:")
      .method<&MVRCoreAppFrame::needTouchEvent>("needTouchEvent")
      .method<&MVRCoreAppFrame::isTitleNViewAppendStatusbarHeight>(
          "isTitleNViewAppendStatusbarHeight");
}

Ref<MVRCoreAppFrame> MVRCoreAppFrame::make(std::string frameID, std::string name,
                                           std::string baseURL, const Ref<MVRAppContext>& context) {
  auto frame = objc_new<MVRCoreAppFrame>();
  frame->frameID_ = std::move(frameID);
  frame->name_ = std::move(name);
  frame->baseURL_ = std::move(baseURL);
  frame->context_ = context;
  // The engine needs a reference to the finished object, which is why this is a factory and not a
  // constructor. showPageView below needs the engine in turn.
  frame->webEngine_ = H5WEWebEngine::make(frame);
  frame->setAccessibilityLabel(frame->frameID_);
  frame->setClipsToBounds(true);
  frame->showPageView();
  // The hook is stored in the frame itself, so capturing a strong reference would keep the frame
  // alive forever.
  WeakRef<MVRCoreAppFrame> weak = frame;
  frame->setTitleChangeHook([weak] {
    if (auto titled = weak.lock())
      NSNotificationCenter::defaultCenter().postNotificationName(
          MVRCoreAppFrameTitleUpdaedNotificationKey, titled);
  });
  return frame;
}

void MVRCoreAppFrame::deliverCallback(const std::string& callbackId, std::string resultJSON) {
  record({"callbackId", callbackId, std::move(resultJSON)});
}

void MVRCoreAppFrame::deliverCallback(const std::string& callbackId,
                                      std::shared_ptr<const MVRSharedText> shared,
                                      std::size_t length, std::string tail) {
  // Only a reference to the shared text and its length are stored; the text is joined with the
  // tail in toJson, and only if someone needs the JSON form.
  record({"callbackId", callbackId, std::move(tail), std::move(shared), length});
}

void MVRCoreAppFrame::recordSyncAnswer(const std::string& call, const std::string& answer) {
  // Asked first so that neither string is copied into an entry that would be dropped.
  if (recordsSyncAnswers()) record({"sync", call, answer});
}

// Nobody listens and nothing is kept (a running page's frame without a printer): the answer
// is not copied into an entry only to be dropped.
bool MVRCoreAppFrame::recordsSyncAnswers() const {
  // Off the main thread the answer is yes without looking at the listeners, since record decides
  // about them after its hop to the main thread.
  return !NSThread::isMainThread() || listener_ || streamListener_ || keepsTranscript_;
}

void MVRCoreAppFrame::evaluateJavaScript(const std::string& script) {
  record({"script", "", script});
}

void MVRCoreAppFrame::deliverMapCallback(const std::string& callbackId, std::string argsJSON) {
  record({"mapCallback", callbackId, std::move(argsJSON)});
}

// Answers that are not JSON (a synchronous "undefined", say) stay texts.
MVRCoreAppFrame::Json MVRCoreAppFrame::toJson(const Entry& entry) {
  // Scripts are passed on as text and not parsed. Other kinds become two members: kind
  // "callbackId" with key "7" and text "[1]" gives {"callbackId": "7", "result": [1]}.
  if (std::string_view(entry.kind) == "script") return Json{{"script", entry.text}};
  std::string joined;
  if (entry.shared) {
    entry.shared->read(entry.sharedLength, [&joined](std::string_view shared) { joined = shared; });
    // The shared part comes first and the entry's own text is the tail, so "[1,2" and "]" parse
    // together as [1,2]; neither half would parse alone.
    joined += entry.text;
  }
  const std::string& text = entry.shared ? joined : entry.text;
  Json value = JSONReader::parse(text);
  if (value.is_discarded()) value = text;
  const std::string_view kind = entry.kind;
  const char* valueKey = kind == "sync" ? "value" : kind == "mapCallback" ? "args" : "result";
  return Json{{entry.kind, entry.key}, {valueKey, std::move(value)}};
}

// Pages only ever hear from the main thread, in the order the answers were produced there.
void MVRCoreAppFrame::record(Entry entry) {
  if (!NSThread::isMainThread()) {
    // The strong reference keeps the frame alive until the queued block runs. The entry is moved
    // along, so large texts are not copied.
    auto self = std::static_pointer_cast<MVRCoreAppFrame>(shared_from_this());
    dispatch_async(dispatch_get_main_queue(),
                   [self, entry = std::move(entry)]() mutable { self->record(std::move(entry)); });
    return;
  }
  // Checked after the hop, so an answer queued before close() but reached after it is dropped too.
  if (closed_) return;
  // A stream listener takes shared entries unjoined and in place of listener_, which then does not
  // hear them. Entries without shared text still go to listener_.
  if (entry.shared && streamListener_) {
    entry.shared->read(entry.sharedLength, [this, &entry](std::string_view shared) {
      streamListener_(entry.key, shared, entry.text);
    });
  } else if (listener_) {
    listener_(toJson(entry));
  }
  if (!keepsTranscript_) return;
  std::lock_guard guard(transcriptLock_);
  // Moved last because both listeners read the entry first. The lock is for transcript(), which
  // may be called while entries are added.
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
  // One plugin per feature: a later one replaces the earlier.
  plugins_[feature] = std::move(plugin);
}

std::vector<Ref<NXPlugin>> MVRCoreAppFrame::plugins() const {
  // Returns a copy, so a caller can loop over it while a plugin closes the frame and plugins_ is
  // cleared.
  std::vector<Ref<NXPlugin>> list;
  for (const auto& [feature, plugin] : plugins_) list.push_back(plugin);
  return list;
}

void MVRCoreAppFrame::close() {
  // Set before the plugins are released, so whatever they deliver on the main thread while going
  // away is ignored.
  closed_ = true;
  plugins_.clear();
  if (weexInstance_ != nullptr) weexInstance_->destroyInstance();
}

void MVRCoreAppFrame::setWeexInstance(Ref<WXSDKInstance> instance) {
  // The id is taken before the instance is moved from; without an instance it is JSON null.
  weexInstanceId_ = instance != nullptr ? Json(instance->instanceId()) : Json();
  weexInstance_ = std::move(instance);
}

void MVRCoreAppFrame::fireWeexMessage_fromAppFrame(const Json& message,
                                                   const Ref<MVRCoreAppFrame>& from) {
  if (weexInstance_ == nullptr) return;
  weexInstance_->fireMessage(message, from != nullptr ? from->viewName() : "");
}

std::string MVRCoreAppFrame::callbackIdForFrame(const std::string& frameID) const {
  auto found = callBackHash_.find(frameID);
  // A missing or non-string entry reads as "", the same value that setCallbackId_forFrame treats
  // as a removal.
  return found != callBackHash_.end() && found->is_string() ? found->get<std::string>() : "";
}

void MVRCoreAppFrame::setCallbackId_forFrame(const std::string& callbackId,
                                             const std::string& frameID) {
  if (callbackId.empty()) {
    callBackHash_.erase(frameID);
  } else {
    callBackHash_[frameID] = callbackId;
  }
}

void MVRCoreAppFrame::applyStyles(const Json& styles) {
  // Replaces the styles as a whole, and anything but an object clears them; setOptions merges
  // instead.
  styles_ = styles.is_object() ? styles : Json();
  applyLook();
  if (auto container = superview()) layoutInContainer(container->bounds().size);
}

// Everything the styles say but the window's place.
void MVRCoreAppFrame::applyLook() {
  const MVRFrameStyle style(styles_);
  // A background or opacity the styles leave out is not reset, so the view keeps its earlier one.
  // The mask, in contrast, is handed on each time.
  if (style.background() != nullptr) setBackgroundColor(style.background());
  if (style.opacity()) setAlpha(*style.opacity());
  popGesture_ = style.popGesture();
  auto self = std::static_pointer_cast<MVRCoreAppFrame>(shared_from_this());
  if (popGesture_ != "none") MVRFrameGestures::attachPopGesture(self);
  MVRFrameGestures::setMask(self, style.mask());
}

void MVRCoreAppFrame::setPreventLayout(bool prevent) {
  MVRCore::recordHostCall(std::string("setPreventLayout: ") + (prevent ? "1" : "0"));
  preventLayout_ = prevent;
}

void MVRCoreAppFrame::layoutInContainer(CGSize size) {
  // While this is set the frame keeps its present place, whatever its container or styles say.
  if (preventLayout_) return;
  const CGSize before = bounds().size;
  setFrame(MVRFrameStyle(styles_).frameInContainer(size));
  // Observers hear only of a changed size; a window that merely moved posts nothing.
  if (bounds().size == before) return;
  NSNotificationCenter::defaultCenter().postNotificationName(MVRCoreAppFrameResizeNotificationKey,
                                                             self());
}

void MVRCoreAppFrame::appendFllowNView(const Ref<UIView>& view) {
  if (view == nullptr || view.get() == this) return;
  addSubview(view);
  // Held weakly here, as addSubview already made the view tree the owner; children() skips those
  // that are gone.
  followViews_.push_back(view);
}

std::vector<Ref<UIView>> MVRCoreAppFrame::children(long which) const {
  std::vector<Ref<UIView>> list;
  for (const auto& child : childFrames_) {
    if (auto strong = child.lock()) list.push_back(strong);
  }
  // 1 asks for child windows only; other values add the follow views behind them.
  if (which == 1) return list;
  for (const auto& view : followViews_) {
    if (auto strong = view.lock()) list.push_back(strong);
  }
  return list;
}

void MVRCoreAppFrame::addChildFrame(const Ref<MVRCoreAppFrame>& child) {
  if (child == nullptr || child.get() == this) return;
  // The child keeps its parent as an id, not as a pointer. This only registers it; placing it in
  // the view tree is up to setNViewSuperView_replace.
  child->setParent(frameID_);
  childFrames_.push_back(child);
}

// Relative addresses are taken against the base (the window's own address by default).
std::string MVRCoreAppFrame::resolve(const std::string& url, const std::string& baseURL) const {
  // Complete addresses and about: pages need no base.
  if (url.find("://") != std::string::npos || url.starts_with("about:")) return url;
  const std::string base = baseURL.empty() ? baseURL_ : baseURL;
  if (url.starts_with("_") || url.starts_with("/")) {
    const std::string path =
        KJPathUtil::h5Path2SysPath_basePath_context(url, base, context_.lock());
    // A path that cannot be mapped is handed on as it came, so the web engine gets the original
    // address.
    return path.empty() ? url : "file://" + path;
  }
  if (base.empty()) return url;
  return base.substr(0, base.rfind('/') + 1) + url;
}

void MVRCoreAppFrame::loadURL(const std::string& url) {
  loadPage_withBaseURL_additionalHttpHeaders(url, "", Json());
}

void MVRCoreAppFrame::loadPage_withBaseURL_additionalHttpHeaders(const std::string& url,
                                                                 const std::string& baseURL,
                                                                 const Json& headers) {
  webEngine_->loadRequest(resolve(url, baseURL), headers);
}

void MVRCoreAppFrame::loadData_MIMEType_textEncodingName_baseURL(std::string data,
                                                                 std::string mimeType,
                                                                 std::string textEncodingName,
                                                                 const std::string& baseURL) {
  std::string base = baseURL;
  // Only the unsuitable base is dropped; the data is still loaded, without a base.
  if (!base.empty() && !base.starts_with("file://")) {
    std::fprintf(stderr, "loadData: base URL %s is not a local file URL; none is used\n",
                 base.c_str());
    base.clear();
  }
  webEngine_->loadData(std::move(data), std::move(mimeType), std::move(textEncodingName), base);
}

void MVRCoreAppFrame::reload() {
  webEngine_->reload();
}

void MVRCoreAppFrame::rebulidWebViewWithOptions(const Json&) {
  webEngine_->clear();
}

void MVRCoreAppFrame::overrideUrlLoading(const Json& options) {
  webEngine_->setOverrideOptions(options);
}

void MVRCoreAppFrame::postOverrideUrlLoading(const std::string& url) {
  NSNotificationCenter::defaultCenter().postNotificationName(
      MVRCoreAppFrameOverrideUrlLoadingNotificationKey, self(), Json{{g_mvr_string_url, url}});
}

std::string MVRCoreAppFrame::preloadPath(const std::string& path) const {
  return KJPathUtil::h5Path2SysPath_basePath_context(path, baseURL_, context_.lock());
}

void MVRCoreAppFrame::setPreloadJsFile(const std::string& path) {
  const std::string resolved = preloadPath(path);
  // Replaces the earlier scripts, so a path that does not resolve leaves the list empty.
  // appendPreloadJsFile ignores such a path and keeps the list.
  webEngine_->setPreloadScripts(resolved.empty() ? std::vector<std::string>()
                                                 : std::vector<std::string>{resolved});
}

void MVRCoreAppFrame::appendPreloadJsFile(const std::string& path) {
  const std::string resolved = preloadPath(path);
  if (!resolved.empty()) webEngine_->appendPreloadScript(resolved);
}

void MVRCoreAppFrame::beginNavigation(const std::string& address) {
  // From here on, relative addresses and preload paths resolve against the new page. loaded_ stays
  // false until webViewDidFinishLoad.
  baseURL_ = address;
  loaded_ = false;
}

std::vector<Ref<UIView>> MVRCoreAppFrame::allSubNViews() const {
  std::vector<Ref<UIView>> views;
  // Covers direct subviews only; child windows and the page itself are left out by the cast.
  for (const auto& view : subviews()) {
    if (std::dynamic_pointer_cast<MVRNView>(view) != nullptr) views.push_back(view);
  }
  return views;
}

void MVRCoreAppFrame::appendNView_forKey(const Ref<UIView>& view, const std::string& key) {
  // An ancestor of this window is refused along with the window itself, since adding it would
  // close a loop in the view tree.
  if (view == nullptr || view.get() == this || isDescendantOfView(view)) return;
  if (auto child = std::dynamic_pointer_cast<MVRCoreAppFrame>(view)) {
    // Child windows take this route so that they also enter childFrames_, from which
    // layoutSubviews places them.
    setNViewSuperView_replace(child, false);
  } else if (view->superview().get() != this) {
    view->removeFromSuperview();
    addSubview(view);
  }
  if (auto native = std::dynamic_pointer_cast<MVRNView>(view))
    native->layoutInContainer(bounds().size);
  // The key leads to the view in updateSubNViews and removedNViewById. Reusing a key redirects it,
  // but the earlier view stays on screen.
  nviews_[key] = view;
}

void MVRCoreAppFrame::loadPendingURL() {
  if (pendingURL_.empty()) return;
  // The exchange empties the member before loading starts, so a second call does not load the same
  // address again.
  loadURL(std::exchange(pendingURL_, ""));
}

bool MVRCoreAppFrame::removedNViewById(const std::string& key) {
  auto found = nviews_.find(key);
  if (found == nviews_.end()) return false;
  // Locked before the erase, which invalidates the iterator. The key goes even if the view is
  // already gone; removedNView then answers false.
  auto view = found->second.lock();
  nviews_.erase(found);
  return removedNView(view);
}

bool MVRCoreAppFrame::removedNView(const Ref<UIView>& view) {
  // Only a direct subview counts, so a view that has since moved to another window is left there.
  if (view == nullptr || view->superview().get() != this) return false;
  view->removeFromSuperview();
  if (auto child = std::dynamic_pointer_cast<MVRCoreAppFrame>(view)) {
    std::erase_if(childFrames_, [&child](const WeakRef<MVRCoreAppFrame>& existing) {
      auto strong = existing.lock();
      // Dead children are swept out along with the one removed.
      return strong == nullptr || strong == child;
    });
    child->setParent("");
  }
  // A view may be registered under several keys; all of them go.
  std::erase_if(nviews_, [&view](const auto& entry) { return entry.second.lock() == view; });
  return true;
}

void MVRCoreAppFrame::updateSubNViews(const Json& list) {
  for (std::size_t i = 0; list.is_array() && i < list.size(); ++i) {
    const Json& entry = list[i];
    // Entries without a string id, with an unknown id, or naming a view that is no MVRNView are
    // skipped, and the rest of the list still applies.
    if (!entry.is_object() || !entry.contains("id") || !entry["id"].is_string()) continue;
    auto found = nviews_.find(entry["id"].get<std::string>());
    if (found == nviews_.end()) continue;
    auto native = std::dynamic_pointer_cast<MVRNView>(found->second.lock());
    auto styles = entry.find("styles");
    if (native != nullptr && styles != entry.end() && styles->is_object())
      native->setStyles(*styles);
  }
  layoutApplyOptions();
}

// The page fills the window and follows its size.
void MVRCoreAppFrame::showPageView() {
  const auto& page = webEngine_->webview();
  // The page is the first subview added, so the title bar, children and native views lie above it.
  page->setFrame(bounds());
  page->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
  addSubview(page);
}

// The page's plugins learn of each finished load before anyone hears the load state.
void MVRCoreAppFrame::webViewDidFinishLoad() {
  // Set before the plugins are called, so one that asks isLoaded gets true. The selector is
  // optional and therefore checked on each plugin.
  loaded_ = true;
  SEL loaded = sel_registerName("handleWebviewLoaded");
  for (const auto& plugin : plugins()) {
    if (plugin->respondsToSelector(loaded)) objc_msgSend<void>(plugin, loaded);
  }
}

void MVRCoreAppFrame::setDocTitle(std::string title) {
  if (title == docTitle_) return;
  docTitle_ = std::move(title);
  WeakRef<MVRCoreAppFrame> weak = std::static_pointer_cast<MVRCoreAppFrame>(shared_from_this());
  // The hook runs on a later turn of the main queue and not inside the setter. The weak reference
  // lets a frame that is gone by then be skipped instead of kept alive.
  dispatch_async(dispatch_get_main_queue(), [weak] {
    if (auto frame = weak.lock(); frame != nullptr && frame->titleChangeHook_) {
      frame->titleChangeHook_();
    }
  });
}

namespace {
constexpr double kDefaultPullHeight = 50;
// One mebibyte, 1048576 bytes: the largest style sheet setCssFile accepts.
constexpr std::size_t kMaxCssBytes = std::size_t{1} << 20;

double number(const nlohmann::ordered_json& dict, const char* key, double fallback) {
  if (!dict.is_object() || !dict.contains(key)) return fallback;
  const auto& value = dict[key];
  if (value.is_number()) return value.get<double>();
  if (value.is_string()) {
    char* end = nullptr;
    const std::string& text = value.get_ref<const std::string&>();
    // strtod stops at the first character it cannot use, so "44px" gives 44. Text with no leading
    // number, such as "auto", gives the fallback, and so does "inf".
    const double parsed = std::strtod(text.c_str(), &end);
    if (end != text.c_str() && std::isfinite(parsed)) return parsed;
  }
  return fallback;
}

const nlohmann::ordered_json& valueAt(const nlohmann::ordered_json& params, std::size_t index) {
  // A static null, so the returned reference stays valid when nothing is found.
  static const nlohmann::ordered_json none;
  // Arguments sit in an array at params[1]: for ["cb", [{"index": 2}]], index 0 gives {"index":
  // 2}.
  const auto& values = params.is_array() && params.size() > 1 ? params[1] : none;
  return values.is_array() && index < values.size() ? values[index] : none;
}

std::string dockOf(const Ref<MVRCoreAppFrame>& frame) {
  const auto& styles = frame->options();
  if (!styles.is_object() || !styles.contains(g_mvr_string_dock)) return "";
  const auto& dock = styles[g_mvr_string_dock];
  return dock.is_string() ? dock.get<std::string>() : "";
}
}  // namespace

void MVRCoreAppFrame::setOptions(const Json& styles) {
  if (!styles.is_object()) return;
  Json merged = styles_.is_object() ? styles_ : Json::object();
  // The merge is shallow: a nested object replaces the old one whole. A null value is stored and
  // does not erase the key, so "titleNView": null makes applyTitleNView take the bar away.
  for (const auto& [key, value] : styles.items()) merged[key] = value;
  styles_ = std::move(merged);
  applyLook();
  applyTitleNView();
  setNeedsLayout();
}

void MVRCoreAppFrame::setCssFile(const std::string& path) {
  const std::string resolved = preloadPath(path);
  if (resolved.empty() || !KJPathUtil::isFile(resolved)) return;
  std::ifstream in(resolved, std::ios::binary);
  // One byte more than the limit is requested, so a file that is too large shows up as 1048577
  // bytes and is refused; exactly the limit would look the same as a cut-off file.
  std::string css(kMaxCssBytes + 1, '\0');
  in.read(css.data(), static_cast<std::streamsize>(css.size()));
  css.resize(static_cast<std::size_t>(in.gcount()));
  // A short file sets the end and fail flags, which is normal here; only bad() means a read error.
  // On refusal the earlier cssText_ stays.
  if (in.bad() || css.size() > kMaxCssBytes) return;
  cssText_ = std::move(css);
}

void MVRCoreAppFrame::applyTitleNView() {
  const Json& style =
      styles_.is_object() && styles_.contains("titleNView") ? styles_["titleNView"] : Json();
  if (!style.is_object()) {
    if (titleNView_ != nullptr) titleNView_->removeFromSuperview();
    titleNView_ = nullptr;
    return;
  }
  // The bar is made once and restyled afterwards.
  if (titleNView_ == nullptr) {
    titleNView_ =
        MVRTitleNView::make(std::static_pointer_cast<UIView>(shared_from_this()), frameID_);
    addSubview(titleNView_);
  }
  titleNView_->applyStyle(style);
}

long MVRCoreAppFrame::titleButtonIndex(const Json& params) const {
  const Json& value = valueAt(params, 0);
  const Json& index = value.is_object() && value.contains("index") ? value["index"] : Json();
  // -1 stands for a missing or unusable index. Only integers count, so 1.0 and "1" also give -1.
  return index.is_number_integer() ? index.get<long>() : -1;
}

void MVRCoreAppFrame::setTitleNViewSearchInputFocus(const Json& params) {
  const Json& focus = valueAt(params, 0);
  if (titleNView_ != nullptr && focus.is_boolean()) titleNView_->setSearchFocus(focus.get<bool>());
}

void MVRCoreAppFrame::setTitleNViewSearchInputText(const Json& params) {
  const Json& text = valueAt(params, 0);
  if (titleNView_ != nullptr && text.is_string())
    titleNView_->setSearchText(text.get<std::string>());
}

std::string MVRCoreAppFrame::getTitleNViewSearchInputText(const Json&) const {
  return titleNView_ == nullptr ? "" : titleNView_->searchText();
}

void MVRCoreAppFrame::setTitleNViewButtonStyle(const Json& params) {
  const Json& style = valueAt(params, 0);
  // Without a string "text" nothing changes; the other members of the style are not read here.
  if (titleNView_ == nullptr || !style.is_object() || !style.contains("text") ||
      !style["text"].is_string())
    return;
  titleNView_->setButtonText(titleButtonIndex(params), style["text"].get<std::string>());
}

void MVRCoreAppFrame::setTitleNViewButtonBadge(const Json& params) {
  const Json& style = valueAt(params, 0);
  if (titleNView_ == nullptr || !style.is_object() || !style.contains("text") ||
      !style["text"].is_string())
    return;
  titleNView_->setButtonBadge(titleButtonIndex(params), style["text"].get<std::string>());
}

void MVRCoreAppFrame::removeTitleNViewButtonBadge(const Json& params) {
  // An empty text is how a badge is taken off.
  if (titleNView_ != nullptr) titleNView_->setButtonBadge(titleButtonIndex(params), "");
}

void MVRCoreAppFrame::showTitleNViewButtonRedDot(const Json& params) {
  if (titleNView_ != nullptr) titleNView_->setButtonRedDot(titleButtonIndex(params), true);
}

void MVRCoreAppFrame::hideTitleNViewButtonRedDot(const Json& params) {
  if (titleNView_ != nullptr) titleNView_->setButtonRedDot(titleButtonIndex(params), false);
}

void MVRCoreAppFrame::setBounce(const Json& style) {
  bounce_ = style.is_object() ? style : Json();
  // Bounce and pull-to-refresh share one gesture, so both setters attach it; pageDraggedDown then
  // decides which of them applies.
  MVRFrameGestures::attachPullGesture(
      std::static_pointer_cast<MVRCoreAppFrame>(shared_from_this()));
}

void MVRCoreAppFrame::setPullToRefresh(const Json& options) {
  pullToRefresh_ = options.is_object() ? options : Json();
  MVRFrameGestures::attachPullGesture(
      std::static_pointer_cast<MVRCoreAppFrame>(shared_from_this()));
}

double MVRCoreAppFrame::pullHeight() const {
  // Accepts numbers and texts such as "60px"; without a usable height it is 50.
  return number(pullToRefresh_, "height", kDefaultPullHeight);
}

bool MVRCoreAppFrame::isRefreshing() const {
  return refreshIndicator_ != nullptr && refreshIndicator_->isAnimating();
}

void MVRCoreAppFrame::beginPullToRefresh() {
  // Created on the first refresh and then kept, hidden, for the next.
  if (refreshIndicator_ == nullptr) {
    refreshIndicator_ = objc_new<UIActivityIndicatorView>();
    addSubview(refreshIndicator_);
  }
  const CGRect page = webEngine_->webview()->frame();
  // Lies over the top strip of the page, which is below the title bar. The minimum of 1 keeps a
  // zero or negative height from giving an empty frame.
  refreshIndicator_->setFrame(
      CGRectMake(page.origin.x, page.origin.y, page.size.width, std::max(1.0, pullHeight())));
  refreshIndicator_->setHidden(false);
  refreshIndicator_->startAnimating();
  // Posted after the animation starts, so an observer that asks isRefreshing gets true.
  NSNotificationCenter::defaultCenter().postNotificationName(
      MVRCoreAppFrameRefreshTableHeaderEndNotificationKey, self());
}

void MVRCoreAppFrame::endPullToRefresh() {
  if (refreshIndicator_ == nullptr) return;
  refreshIndicator_->stopAnimating();
  refreshIndicator_->setHidden(true);
}

void MVRCoreAppFrame::pageDraggedDown(double distance) {
  const bool supports =
      pullToRefresh_.is_object() && pullToRefresh_.value("support", false) == true;
  // Refresh goes before bounce. The distance must exceed the height: with 50, a drag of 50 does
  // nothing and 51 starts it. While a refresh is running, the drag falls through to the bounce
  // check.
  if (supports && distance > pullHeight() && !isRefreshing()) return beginPullToRefresh();
  // The key must be present because number() falls back to 0, and then any downward drag would
  // post.
  if (bounce_.is_object() && distance > number(bounce_, g_mvr_string_top, 0) &&
      bounce_.contains(g_mvr_string_top)) {
    NSNotificationCenter::defaultCenter().postNotificationName(
        MVRCoreAppFrameSlideBounceNotificationKey, self(), Json{{"offset", distance}});
  }
}

void MVRCoreAppFrame::setNViewSuperView_replace(const Ref<MVRCoreAppFrame>& child, bool replace) {
  if (child == nullptr || child.get() == this) return;
  // With replace set, a child already in this window is taken out and added again, which puts it
  // above its siblings.
  if (child->superview().get() != this || replace) {
    child->removeFromSuperview();
    addSubview(child);
  }
  bool known = false;
  // Guards against a second entry for the same child, which would make layoutSubviews count its
  // docked height twice.
  for (const auto& existing : childFrames_) known = known || existing.lock() == child;
  if (!known) addChildFrame(child);
}

void MVRCoreAppFrame::layoutChildren() {
  // Marks the layout as stale first; otherwise layoutIfNeeded could find nothing to do.
  setNeedsLayout();
  layoutIfNeeded();
}

void MVRCoreAppFrame::NWindowShowSetOptionAnimationDestLayoutRect(CGRect containerBounds) {
  layoutInContainer(containerBounds.size);
}

// The title bar on top, docked children at their edges, the page in what is left; other
// children and the native views pages put in by their own styles.
void MVRCoreAppFrame::layoutSubviews() {
  // `top` and `bottom` add up the space taken so far. At height 800 without a title bar, a top
  // child of 44 and a bottom child of 50 leave the page at y 44 with height 706, and the bottom
  // child at y 750.
  const CGSize size = bounds().size;
  double top = 0;
  double bottom = 0;
  if (titleNView_ != nullptr) {
    titleNView_->setFrame(CGRectMake(0, 0, size.width, MVRTitleNView::kHeight));
    top = MVRTitleNView::kHeight;
  }
  for (const auto& weakChild : childFrames_) {
    auto child = weakChild.lock();
    // Children that are gone or were moved to another window must not take up space here.
    if (child == nullptr || child->superview().get() != this) continue;
    const std::string dock = dockOf(child);
    const double height = number(child->options(), g_mvr_string_height, 0);
    if (dock == "top") {
      // Docked children get their frame directly and not through layoutInContainer, so
      // setPreventLayout does not hold them. Several on one edge stack in the order they were
      // added.
      child->setFrame(CGRectMake(0, top, size.width, height));
      top += height;
    } else if (dock == "bottom") {
      // Added before placing, since the child's y is measured from the lower edge to its top.
      bottom += height;
      child->setFrame(CGRectMake(0, size.height - bottom, size.width, height));
    } else {
      child->layoutInContainer(size);
    }
  }
  for (const auto& [key, weakView] : nviews_) {
    auto native = std::dynamic_pointer_cast<MVRNView>(weakView.lock());
    if (native != nullptr && native->superview().get() == this) native->layoutInContainer(size);
  }
  // Set last, when all docked heights are known. If they exceed the window, the page gets height 0
  // rather than a negative one.
  webEngine_->webview()->setFrame(
      CGRectMake(0, top, size.width, std::max(0.0, size.height - top - bottom)));
}
