#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/MVRAppWindow.h"
#include "host/MVRCoreAnimationDelegate.h"
#include "host/NXPlugin.h"
#include "platform/foundation/NSNotification.h"
#include "plugins/ui/NXUIState.h"

// Web view windows for pages: create, show, hide, close, group, listen to and query the
// windows of the application. Pages reach three entry points only; each names a window method
// that must be in the plugin's table (`JSWindow_` methods) or an action a page-made view
// registered. Parameters of a window method: [window id, [values...]]; a missing position
// reads as none. Asynchronous methods answer through callbacks or not at all; the `Sync_`
// methods answer UTF-8 text that the page evaluates. Main thread only.
class NXUI : public NXPlugin, public MVRCoreAnimationDelegate {
  OBJC_CLASS(NXUI, NXPlugin);

  ~NXUI() override;

  // [type, method, parameters]: for "UI", "NWindow" and "WebviewGroup" calls "JSWindow_<method>:"
  // (its own answer dropped); for any other type the view registered under parameters[0]
  // gets its action "<method>:" with the call [parameters[1]]. Answers true when something
  // was called, else false.
  std::string execMethod(Ref<NXMethod> method);
  // [type, method, parameters]: the answer of "JSWindow_Sync_<method>:"; undefined for another
  // type or an unknown method.
  std::string syncExecMethod(Ref<NXMethod> method);
  // [_, _, full method name, parameter]: that method's answer; undefined when unknown.
  std::string NViewsyncExecMethod(Ref<NXMethod> method);

  // The window a page creates (`__JSWindow_NWindow:withImmediatelyLoad:`): null when the
  // parameters have fewer than two entries.
  Ref<MVRCoreAppFrame> JSWindow_NWindow_withImmediatelyLoad(const Json& params, bool immediately);

  // Host hooks.
  void onAppFrameWillClose(const Ref<MVRCoreAppFrame>& frame) override;
  void animationDidEnd_finished_context(const Ref<NSObject>& view, bool finished,
                                        const Json& context) override;
  void webViewAnimationDidEnd_viewUUID_finished_context(const std::string& webviewId,
                                                        const std::string& viewUUID, bool finished,
                                                        const Json& context) override;
  // The end of a drag: 2 shows a window, 3 hides it, 4 closes it; another view that answers
  // drag_view:doAction: gets the call.
  void drag_view_doAction(const Ref<NSObject>& view, long action);

  // Back key (from the calling window's key dispatcher) and load hooks.
  void handleWebviewLoaded();
  bool canHandleKeyEvent(const std::string& key) const;
  bool handleKeyEvent_withArgs(long keyType, const Ref<NSObject>& args);

  // Keeps a view a page made inside a window, reachable by its id.
  void registerAppendView(const std::string& viewID, const Ref<NSObject>& view);

  // The descriptor pages get for a window: {"uuid", "id" (name or null), "extras"}.
  static Json windowDescriptor(const Ref<MVRCoreAppFrame>& frame);
  // The value at a position of a list; null for a missing position or a value that is no list.
  static const Json& at(const Json& list, std::size_t index);
  // The value under a key of a dictionary; null when missing or when `dict` is no dictionary.
  static const Json& field(const Json& dict, const std::string& key);

  // What the safe-area answer is computed from.
  struct SafeAreaQuery {
    long orientation = 0;
    UIEdgeInsets windowInsets;
    int systemMajorVersion = 0;
    bool pad = false;
    // The calling window's title bar reaches under the status bar.
    bool appendsStatusBar = false;
    CGSize screen;
    CGRect webViewInWindow;
  };
  // {"top", "left", "bottom", "right", "deviceTop", ...}: how far the web view reaches past
  // the safe rectangle, and the device insets used; eight zeros for an unknown orientation.
  static Json safeAreaInsets(const SafeAreaQuery& query);
  // The answer text of a value relayed from a page: by its kind, and a number by its type
  // code (`objCType`; empty: the JSON number's own kind).
  static std::string typedAnswer(const Json& value, std::string_view objCType = {});

  using Answer = std::optional<std::string>;
  using Handler = Answer (*)(NXUI&, const Json& params);
  // The page-callable window methods, by full name ("JSWindow_show:").
  static const std::map<std::string, Handler, std::less<>>& windowMethods();

 private:
  // Creation and groups.
  void JSWindow_NWindow(const Json& params);
  void JSWindow_createGroup(const Json& params);
  void JSWindow_setSelectIndex(const Json& params);

  // Display.
  void JSWindow_show(const Json& params);
  void JSWindow_showBehind(const Json& params);
  void JSWindow_hide(const Json& params);
  void JSWindow_close(const Json& params);
  void JSWindow_setVisible(const Json& params);
  Answer JSWindow_Sync_isVisible(const Json& params);
  void JSWindow_setContentVisible(const Json& params);
  void JSWindow_startAnimation(const Json& params);
  void JSWindow_drag(const Json& params);

  // Events.
  void JSWindow_addEventListener(const Json& params);
  void JSWindow_removeEventLisenter(const Json& params);
  void JSWindow_setcallbackid(const Json& params);
  void observe(const std::string& event, const std::vector<const char*>& names);
  void handleWebviewEvent(const std::string& event, const Ref<NSNotification>& notification);
  static Json eventArgs(const std::string& event, const Ref<MVRCoreAppFrame>& frame,
                        const Json& userInfo);
  void handleNotification(const Ref<MVRCoreAppFrame>& frame, const std::string& event,
                          const Json& args);
  void deliverGroupSelection(const Ref<NSNotification>& notification);
  void deliverSearchInput(const std::string& event, const Ref<NSNotification>& notification);
  void addKeyJsListenerCount(const std::string& key);
  void resetJsListenerCount(const std::string& key);
  void removeKeyJsListenerCount(const std::string& key);

  // Queries.
  Answer JSWindow_Sync_enumWindow(const Json& params);
  Answer JSWindow_Sync_getTopWebview(const Json& params);
  Answer JSWindow_Sync_getLaunchWebview(const Json& params);
  Answer JSWindow_Sync_getSecondWebview(const Json& params);
  Answer JSWindow_Sync_currentWebview(const Json& params);
  Answer JSWindow_Sync_getSelfWindow(const Json& params);
  Answer JSWindow_Sync_getDisplayWebview(const Json& params);
  Answer JSWindow_Sync_findWindowByName(const Json& params);
  Answer JSWindow_Sync_opener(const Json& params);
  Answer JSWindow_Sync_opened(const Json& params);
  Answer JSWindow_Sync_parent(const Json& params);
  Answer JSWindow_Sync_children(const Json& params);
  Answer JSWindow_Sync_getUrl(const Json& params);
  Answer JSWindow_Sync_getTitle(const Json& params);

  // Options, title bar, pull-to-refresh and stream options.
  void JSWindow_setOption(const Json& params);
  Answer JSWindow_Sync_getOption(const Json& params);
  void JSWindow_setSoftinputTemporary(const Json& params);
  void JSWindow_setBounce(const Json& params);
  void JSWindow_resetBounce(const Json& params);
  void JSWindow_setCssText(const Json& params);
  void JSWindow_setCssFile(const Json& params);
  void JSWindow_appendPreloadJsFile(const Json& params);
  void JSWindow_setPreloadJsFile(const Json& params);
  template <void (MVRCoreAppFrame::*Method)(const Json&)>
  void forwardTitleNView(const Json& params);
  Answer JSWindow_Sync_getTitleNViewSearchInputText(const Json& params);
  void JSWindow_setPullToRefresh(const Json& params);
  void JSWindowRefreshEnd(const Ref<NSNotification>& notification);
  void JSWindow_beginPullToRefresh(const Json& params);
  void JSWindow_endPullToRefresh(const Json& params);
  void setStreamOptions(const Json& params, bool favorite);
  Answer streamOptions(const Json& params, bool favorite) const;
  void JSWindow_setFavoriteOptions(const Json& params);
  void JSWindow_setShareOptions(const Json& params);
  Answer JSWindow_getFavoriteOptions(const Json& params);
  Answer JSWindow_getShareOptions(const Json& params);
  Answer JSWindow_Sync_needTouchEvent(const Json& params);

  // Views and child windows inside windows.
  void JSWindow_createView(const Json& params);
  void JSWindow_append(const Json& params);
  void JSWindow_remove(const Json& params);
  void JSWindow_appendNativeView(const Json& params);
  void JSWindow_removeNativeView(const Json& params);
  void JSWindow_removeFromParent(const Json& params);
  Answer JSWindow_findViewById(const Json& params);
  void JSWindow_updateSubNViews(const Json& params);
  Answer JSWindow_Sync_getSubNViews(const Json& params);
  // The class the "UI" feature's "extends" names for a view type; empty when none.
  std::string getViewInstance(const std::string& type) const;
  Ref<UIView> createdView(const std::string& viewID) const;
  // A view of the live plugin named `feature`, by its native id (`__getNativeViewById:`).
  Ref<UIView> pluginNativeView(const std::string& feature, const std::string& nativeID) const;
  void removeSubNView(const Json& params, const Json& viewID);

  // Script evaluation and measurements.
  void JSWindow_evalJS(const Json& params);
  Answer JSWindow_Sync_evalJSSync(const Json& params);
  Answer JSWindow_Sync_getSafeAreaInsets(const Json& params);
  Answer JSWindow_Sync_isFullScreen(const Json& params);
  // Native-rendered pages: value 1 names the target window (see nativePageTarget).
  Answer JSWindow_Sync___callNativeModuleSync(const Json& params);
  void JSWindow_postMessageToOrvoNView(const Json& params);
  void JSWindow_checkRenderedContent(const Json& params);
  void JSWindow_getMetrics(const Json& params);

  // Loading and navigation.
  void JSWindow_load(const Json& params);
  void JSWindow_loadData(const Json& params);
  void JSWindow_reload(const Json& params);
  void JSWindow_stop(const Json& params);
  void JSWindow_back(const Json& params);
  void JSWindow_forward(const Json& params);
  void JSWindow_canBack(const Json& params);
  void JSWindow_canForward(const Json& params);
  void JSWindow_clear(const Json& params);
  void JSWindow_overrideUrlLoading(const Json& params);
  void JSWindow_overrideResourceRequest(const Json& params);
  void JSWindow_test(const Json& params);
  void handleOverrideUrlLoading(const Ref<NSNotification>& notification);
  void answerHistory(const Json& params, bool forward);
  // The window of a call with at least two parameter entries.
  Ref<MVRCoreAppFrame> loadingWindowOf(const Json& params) const;

  template <auto Member>
  static Answer call(NXUI& ui, const Json& params);
  Answer callWindowMethod(const std::string& name, const Json& params);

  Ref<MVRAppWindow> appWindow() const;
  // The window a call names by its id at position 0 (windows that are closing are not found).
  Ref<MVRCoreAppFrame> windowOf(const Json& params) const;
  // The window named `name` when it is a non-empty text, else the calling window; without
  // either, the launch window.
  Ref<MVRCoreAppFrame> nativePageTarget(const Json& name) const;
  std::string callingFrameID() const;
  void showCallbackDone(const std::string& callbackId) const;
  Ref<UIView> captureView(const Json& extras) const;
  void attachCaptureView(const Ref<MVRCoreAppFrame>& frame, const Json& extras, bool unhide) const;
  void hideOrClose(const Json& params, bool close);

  NXUIState state_;
};
