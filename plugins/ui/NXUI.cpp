/*
 * Turns calls from pages into window operations, and creates windows and window groups. A short
 * method name is completed to a full one, looked up in a fixed table and run through an adapter
 * that gives the table's methods one signature; calls for other types go to a view registered
 * earlier under an id. Parameters are read through helpers that yield null for anything missing,
 * so handlers test values instead of catching errors. The calling window and its application
 * context are shared state: when that window closes both are cleared, and window lookups then find
 * nothing.
 */
#include "plugins/ui/NXUI.h"

#include "host/H5CoreWebviewCreateOptins.h"
#include "host/KJPathUtil.h"
#include "host/MVRAppContext.h"
#include "host/MVRCore.h"
#include "host/MVRCoreAnimation.h"
#include "host/MVRStrings.h"
#include "host/NXPluginParamHelper.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/objc/ClassBuilder.h"
#include "platform/objc/MessageSend.h"

OBJC_IMPLEMENT(NXUI) {
  builder.action<&NXUI::execMethod>("execMethod:")
      .action<&NXUI::syncExecMethod>("syncExecMethod:")
      .action<&NXUI::NViewsyncExecMethod>("NViewsyncExecMethod:")
      .method<&NXUI::drag_view_doAction>("drag_view:doAction:")
      .method<&NXUI::handleWebviewLoaded>("handleWebviewLoaded")
      .method<&NXUI::canHandleKeyEvent>("canHandleKeyEvent:")
      .method<&NXUI::handleKeyEvent_withArgs>("handleKeyEvent:withArgs:")
      .adopts("MVRCoreAnimationDelegate");
}

// Adapts a member function, fixed at compile time, to the plain function pointer the table stores.
// Methods with and without an answer can so share one table; a void method yields nullopt, which
// the synchronous entry points turn into undefined.
template <auto Member>
NXUI::Answer NXUI::call(NXUI& ui, const Json& params) {
  // The choice must be made at compile time, because returning a void expression as an Answer
  // would not compile.
  if constexpr (std::is_void_v<decltype((ui.*Member)(params))>) {
    (ui.*Member)(params);
    return std::nullopt;
  } else {
    return (ui.*Member)(params);
  }
}

// The title-bar methods hand the page's parameters to the window as they are.
template <void (MVRCoreAppFrame::*Method)(const NXUI::Json&)>
void NXUI::forwardTitleNView(const Json& params) {
  // A window that is unknown or closing makes the call a silent no-op.
  if (auto frame = windowOf(params)) ((*frame).*Method)(params);
}

// The table is also the list of what a page may call: a private method without an entry here stays
// unreachable. Keys carry the prefix and the trailing colon, so a new entry must follow that form.
// Entries that answer but lack "Sync_", such as "JSWindow_getShareOptions:", give their answer
// only through NViewsyncExecMethod, as execMethod drops it and syncExecMethod cannot form their
// name.
const std::map<std::string, NXUI::Handler, std::less<>>& NXUI::windowMethods() {
  static const std::map<std::string, Handler, std::less<>> methods{
      {"JSWindow_NWindow:", &call<&NXUI::JSWindow_NWindow>},
      {"JSWindow_createGroup:", &call<&NXUI::JSWindow_createGroup>},
      {"JSWindow_setSelectIndex:", &call<&NXUI::JSWindow_setSelectIndex>},
      {"JSWindow_show:", &call<&NXUI::JSWindow_show>},
      {"JSWindow_showBehind:", &call<&NXUI::JSWindow_showBehind>},
      {"JSWindow_hide:", &call<&NXUI::JSWindow_hide>},
      {"JSWindow_close:", &call<&NXUI::JSWindow_close>},
      {"JSWindow_setVisible:", &call<&NXUI::JSWindow_setVisible>},
      {"JSWindow_Sync_isVisible:", &call<&NXUI::JSWindow_Sync_isVisible>},
      {"JSWindow_Sync_enumWindow:", &call<&NXUI::JSWindow_Sync_enumWindow>},
      {"JSWindow_Sync_getTopWebview:", &call<&NXUI::JSWindow_Sync_getTopWebview>},
      {"JSWindow_Sync_getLaunchWebview:", &call<&NXUI::JSWindow_Sync_getLaunchWebview>},
      {"JSWindow_Sync_getSecondWebview:", &call<&NXUI::JSWindow_Sync_getSecondWebview>},
      {"JSWindow_Sync_currentWebview:", &call<&NXUI::JSWindow_Sync_currentWebview>},
      {"JSWindow_Sync_getSelfWindow:", &call<&NXUI::JSWindow_Sync_getSelfWindow>},
      {"JSWindow_Sync_getDisplayWebview:", &call<&NXUI::JSWindow_Sync_getDisplayWebview>},
      {"JSWindow_Sync_findWindowByName:", &call<&NXUI::JSWindow_Sync_findWindowByName>},
      {"JSWindow_Sync_opener:", &call<&NXUI::JSWindow_Sync_opener>},
      {"JSWindow_Sync_opened:", &call<&NXUI::JSWindow_Sync_opened>},
      {"JSWindow_Sync_parent:", &call<&NXUI::JSWindow_Sync_parent>},
      {"JSWindow_Sync_children:", &call<&NXUI::JSWindow_Sync_children>},
      {"JSWindow_Sync_getUrl:", &call<&NXUI::JSWindow_Sync_getUrl>},
      {"JSWindow_Sync_getTitle:", &call<&NXUI::JSWindow_Sync_getTitle>},
      {"JSWindow_addEventListener:", &call<&NXUI::JSWindow_addEventListener>},
      {"JSWindow_removeEventLisenter:", &call<&NXUI::JSWindow_removeEventLisenter>},
      {"JSWindow_setcallbackid:", &call<&NXUI::JSWindow_setcallbackid>},
      {"JSWindow_setContentVisible:", &call<&NXUI::JSWindow_setContentVisible>},
      {"JSWindow_startAnimation:", &call<&NXUI::JSWindow_startAnimation>},
      {"JSWindow_drag:", &call<&NXUI::JSWindow_drag>},
      {"JSWindow_load:", &call<&NXUI::JSWindow_load>},
      {"JSWindow_loadData:", &call<&NXUI::JSWindow_loadData>},
      {"JSWindow_reload:", &call<&NXUI::JSWindow_reload>},
      {"JSWindow_stop:", &call<&NXUI::JSWindow_stop>},
      {"JSWindow_back:", &call<&NXUI::JSWindow_back>},
      {"JSWindow_forward:", &call<&NXUI::JSWindow_forward>},
      {"JSWindow_canBack:", &call<&NXUI::JSWindow_canBack>},
      {"JSWindow_canForward:", &call<&NXUI::JSWindow_canForward>},
      {"JSWindow_clear:", &call<&NXUI::JSWindow_clear>},
      {"JSWindow_overrideUrlLoading:", &call<&NXUI::JSWindow_overrideUrlLoading>},
      {"JSWindow_overrideResourceRequest:", &call<&NXUI::JSWindow_overrideResourceRequest>},
      {"JSWindow_test:", &call<&NXUI::JSWindow_test>},
      {"JSWindow_evalJS:", &call<&NXUI::JSWindow_evalJS>},
      {"JSWindow_Sync_evalJSSync:", &call<&NXUI::JSWindow_Sync_evalJSSync>},
      {"JSWindow_Sync_getSafeAreaInsets:", &call<&NXUI::JSWindow_Sync_getSafeAreaInsets>},
      {"JSWindow_Sync_isFullScreen:", &call<&NXUI::JSWindow_Sync_isFullScreen>},
      {"JSWindow_Sync___callNativeModuleSync:", &call<&NXUI::JSWindow_Sync___callNativeModuleSync>},
      {"JSWindow_postMessageToOrvoNView:", &call<&NXUI::JSWindow_postMessageToOrvoNView>},
      {"JSWindow_checkRenderedContent:", &call<&NXUI::JSWindow_checkRenderedContent>},
      {"JSWindow_getMetrics:", &call<&NXUI::JSWindow_getMetrics>},
      {"JSWindow_setOption:", &call<&NXUI::JSWindow_setOption>},
      {"JSWindow_Sync_getOption:", &call<&NXUI::JSWindow_Sync_getOption>},
      {"JSWindow_setSoftinputTemporary:", &call<&NXUI::JSWindow_setSoftinputTemporary>},
      {"JSWindow_setBounce:", &call<&NXUI::JSWindow_setBounce>},
      {"JSWindow_resetBounce:", &call<&NXUI::JSWindow_resetBounce>},
      {"JSWindow_setCssText:", &call<&NXUI::JSWindow_setCssText>},
      {"JSWindow_setCssFile:", &call<&NXUI::JSWindow_setCssFile>},
      {"JSWindow_appendPreloadJsFile:", &call<&NXUI::JSWindow_appendPreloadJsFile>},
      {"JSWindow_setPreloadJsFile:", &call<&NXUI::JSWindow_setPreloadJsFile>},
      {"JSWindow_setTitleNViewSearchInputFocus:",
       &call<&NXUI::forwardTitleNView<&MVRCoreAppFrame::setTitleNViewSearchInputFocus>>},
      {"JSWindow_setTitleNViewSearchInputText:",
       &call<&NXUI::forwardTitleNView<&MVRCoreAppFrame::setTitleNViewSearchInputText>>},
      {"JSWindow_Sync_getTitleNViewSearchInputText:",
       &call<&NXUI::JSWindow_Sync_getTitleNViewSearchInputText>},
      {"JSWindow_setTitleNViewButtonStyle:",
       &call<&NXUI::forwardTitleNView<&MVRCoreAppFrame::setTitleNViewButtonStyle>>},
      {"JSWindow_setTitleNViewButtonBadge:",
       &call<&NXUI::forwardTitleNView<&MVRCoreAppFrame::setTitleNViewButtonBadge>>},
      {"JSWindow_removeTitleNViewButtonBadge:",
       &call<&NXUI::forwardTitleNView<&MVRCoreAppFrame::removeTitleNViewButtonBadge>>},
      {"JSWindow_showTitleNViewButtonRedDot:",
       &call<&NXUI::forwardTitleNView<&MVRCoreAppFrame::showTitleNViewButtonRedDot>>},
      {"JSWindow_hideTitleNViewButtonRedDot:",
       &call<&NXUI::forwardTitleNView<&MVRCoreAppFrame::hideTitleNViewButtonRedDot>>},
      {"JSWindow_setPullToRefresh:", &call<&NXUI::JSWindow_setPullToRefresh>},
      {"JSWindow_beginPullToRefresh:", &call<&NXUI::JSWindow_beginPullToRefresh>},
      {"JSWindow_endPullToRefresh:", &call<&NXUI::JSWindow_endPullToRefresh>},
      {"JSWindow_setFavoriteOptions:", &call<&NXUI::JSWindow_setFavoriteOptions>},
      {"JSWindow_setShareOptions:", &call<&NXUI::JSWindow_setShareOptions>},
      {"JSWindow_getFavoriteOptions:", &call<&NXUI::JSWindow_getFavoriteOptions>},
      {"JSWindow_getShareOptions:", &call<&NXUI::JSWindow_getShareOptions>},
      {"JSWindow_Sync_needTouchEvent:", &call<&NXUI::JSWindow_Sync_needTouchEvent>},
      {"JSWindow_createView:", &call<&NXUI::JSWindow_createView>},
      {"JSWindow_append:", &call<&NXUI::JSWindow_append>},
      {"JSWindow_remove:", &call<&NXUI::JSWindow_remove>},
      {"JSWindow_appendNativeView:", &call<&NXUI::JSWindow_appendNativeView>},
      {"JSWindow_removeNativeView:", &call<&NXUI::JSWindow_removeNativeView>},
      {"JSWindow_removeFromParent:", &call<&NXUI::JSWindow_removeFromParent>},
      {"JSWindow_findViewById:", &call<&NXUI::JSWindow_findViewById>},
      {"JSWindow_updateSubNViews:", &call<&NXUI::JSWindow_updateSubNViews>},
      {"JSWindow_Sync_getSubNViews:", &call<&NXUI::JSWindow_Sync_getSubNViews>},
  };
  return methods;
}

namespace {
// Returns a reference into the value itself, or to a static empty text for any other kind, so the
// value must outlive the result. A number is not converted: 12 reads as empty, not as "12".
const std::string& text(const NXUI::Json& value) {
  static const std::string none;
  return value.is_string() ? value.get_ref<const std::string&>() : none;
}

bool isWindowType(const std::string& type) {
  return type == "UI" || type == "NWindow" || type == "WebviewGroup";
}
}  // namespace

// The animation singleton and the notification center outlive the plugin, so both must forget it
// before its memory goes. The untracking pairs with the trackDelegate calls made when a show or an
// animation starts.
NXUI::~NXUI() {
  MVRCoreAnimation::Instance()->unTrackDelegate(this);
  for (const auto& token : state_.observers)
    NSNotificationCenter::defaultCenter().removeObserver(token);
  state_.windowAppendView.clear();
  state_.refeshCBTrack = nullptr;
}

// The shared null lets reads be nested without checks: at(at(params, 1), 0) gives null when params
// is no list, when it has one entry, or when its second entry is no list. The result refers into
// the list, so the list must stay alive while it is used.
const NXUI::Json& NXUI::at(const Json& list, std::size_t index) {
  static const Json none;
  return list.is_array() && index < list.size() ? list[index] : none;
}

// A second view under the same id replaces the first, while a null view is ignored and leaves an
// existing entry in place.
void NXUI::registerAppendView(const std::string& viewID, const Ref<NSObject>& view) {
  if (view != nullptr) state_.windowAppendView[viewID] = view;
}

// Uses find because operator[] on a const JSON object requires the key to exist.
const NXUI::Json& NXUI::field(const Json& dict, const std::string& key) {
  static const Json none;
  if (!dict.is_object()) return none;
  auto found = dict.find(key);
  return found == dict.end() ? none : *found;
}

// An empty result has two meanings, an unknown name or a method without an answer. A caller that
// must tell them apart has to check the table first, as execMethod does.
NXUI::Answer NXUI::callWindowMethod(const std::string& name, const Json& params) {
  const auto& methods = windowMethods();
  auto found = methods.find(name);
  if (found == methods.end()) return std::nullopt;
  return found->second(*this, params);
}

// True means that a method was found and called, not that it had an effect: "show" for a window id
// that does not exist still answers true, because the method returns early without reporting it.
std::string NXUI::execMethod(Ref<NXMethod> method) {
  const std::string& type = text(method->getArgumentAtIndex(0));
  const std::string& name = text(method->getArgumentAtIndex(1));
  const Json& params = method->getArgumentAtIndex(2);
  if (name.empty()) return resultWithBool(false);
  if (isWindowType(type)) {
    // For example "show" becomes "JSWindow_show:", and "Sync_isVisible" would also match an entry,
    // with its answer dropped.
    const std::string full = "JSWindow_" + name + ":";
    if (!windowMethods().contains(full)) return resultWithBool(false);
    callWindowMethod(full, params);
    return resultWithBool(true);
  }
  // For other types the first parameter is a view id, not a window id. An id that is no text reads
  // as empty and is looked up as such.
  auto view = state_.windowAppendView.find(text(at(params, 0)));
  if (view == state_.windowAppendView.end() || view->second == nullptr)
    return resultWithBool(false);
  ::Method action = objc_lookUpMethod(view->second.get(), sel_lookup(name + ":"));
  // Only an exported action may be called, and its types must say that it returns nothing and
  // takes one object. The message below is sent with exactly that signature, so a method of
  // another shape would be called with the wrong arguments.
  if (action == nullptr || !action->exported || action->types != objc_internTypes("v@:@"))
    return resultWithBool(false);
  // The view gets a fresh call whose only argument is the second parameter, null when missing. It
  // keeps the page id of the incoming call, so the action can still tell which page asked.
  objc_msgSend<void>(view->second, action->name,
                     NXMethod::make(Json::array({at(params, 1)}), method->htmlID()));
  return resultWithBool(true);
}

// The "Sync_" prefix is added here, so "isVisible" finds "JSWindow_Sync_isVisible:", while "show"
// finds no entry and answers undefined.
std::string NXUI::syncExecMethod(Ref<NXMethod> method) {
  const std::string& type = text(method->getArgumentAtIndex(0));
  const std::string& name = text(method->getArgumentAtIndex(1));
  if (!isWindowType(type) || name.empty()) return resultWithUndefined();
  return callWindowMethod("JSWindow_Sync_" + name + ":", method->getArgumentAtIndex(2))
      .value_or(resultWithUndefined());
}

// The name is used as it comes, with prefix and colon, and no type is checked. This reaches the
// whole table, including void methods, which run and then answer undefined.
std::string NXUI::NViewsyncExecMethod(Ref<NXMethod> method) {
  const std::string& name = text(method->getArgumentAtIndex(2));
  return callWindowMethod(name, method->getArgumentAtIndex(3)).value_or(resultWithUndefined());
}

// A missing window, or one without an id, gives an empty object rather than null. For a real
// window "id" is always present, null when it has no name, and the extras are always an object, so
// a page can read their keys without a check.
NXUI::Json NXUI::windowDescriptor(const Ref<MVRCoreAppFrame>& frame) {
  if (frame == nullptr || frame->frameID().empty()) return Json::object();
  Json descriptor{{"uuid", frame->frameID()}};
  descriptor["id"] = frame->viewName().empty() ? Json() : Json(frame->viewName());
  descriptor[g_mvr_string_extras] =
      frame->userData().is_object() ? frame->userData() : Json::object();
  return descriptor;
}

// Null once the calling window has closed, since onAppFrameWillClose clears the context; callers
// must test for it.
Ref<MVRAppWindow> NXUI::appWindow() const {
  auto context = appContext();
  return context == nullptr ? nullptr : context->appWindow();
}

// Null covers three cases alike: no application window, an id that is no text, and a window that
// is unknown or closing.
Ref<MVRCoreAppFrame> NXUI::windowOf(const Json& params) const {
  auto window = appWindow();
  const Json& id = at(params, 0);
  if (window == nullptr || !id.is_string()) return nullptr;
  return window->getFrameByIDWithOutClosing(id.get<std::string>());
}

std::string NXUI::callingFrameID() const {
  auto frame = JSFrameContext();
  return frame == nullptr ? "" : frame->frameID();
}

// The base class runs first, while the plugin still has its context. Other windows closing leave
// the state alone; only the plugin's own window clears it, after which appWindow() gives null and
// callingFrameID() an empty text.
void NXUI::onAppFrameWillClose(const Ref<MVRCoreAppFrame>& frame) {
  NXPlugin::onAppFrameWillClose(frame);
  if (JSFrameContext() != frame) return;
  setJSFrameContext(nullptr);
  setAppContext(nullptr);
}

// In run mode 1 a page's direct request creates nothing. The check stands here and not in the
// shared creator, so the windows of a group do not pass through it.
void NXUI::JSWindow_NWindow(const Json& params) {
  if (MVRCore::Instance()->runMode() == 1) return;
  JSWindow_NWindow_withImmediatelyLoad(params, true);
}

// Expects [uuid, [url, styles, callback id, page url, extras]]. Only the two outer entries are
// required: missing inner values become empty texts or null and are handed on that way. The result
// is null when the context is gone or the host creates no window.
Ref<MVRCoreAppFrame> NXUI::JSWindow_NWindow_withImmediatelyLoad(const Json& params,
                                                                bool immediately) {
  auto context = appContext();
  if (!params.is_array() || params.size() < 2 || context == nullptr) return nullptr;
  const Json& values = at(params, 1);
  const std::string& url = text(at(values, 0));
  const Json& styles = at(values, 1);
  const std::string& callbackId = text(at(values, 2));
  Json extras;
  // The extras are copied before the id entry is removed, so the page's parameters stay unchanged.
  // Without a fifth value that is an object they stay null, which windowDescriptor later shows as
  // an empty object.
  if (values.is_array() && values.size() >= 5 && at(values, 4).is_object()) {
    extras = at(values, 4);
    extras.erase(g_mvr_string_id);
  }
  auto options = H5CoreWebviewCreateOptins::createOptions();
  // The base is the folder of the page url given at position 3, one level up from it, against
  // which the new window can resolve relative addresses.
  options->setBaseUrl(KJPathUtil::getUpOneLevelUrl(text(at(values, 3))));
  options->setUUID(text(at(params, 0)));
  options->setStyels(styles.is_object() ? styles : Json());
  options->setOpenedWebviewId(callingFrameID());
  options->setImmediatelyLoad(immediately);
  auto frame = context->createWebview_withOptions(url, options);
  if (frame == nullptr) return nullptr;
  // Both are set only once the window exists. The callback is stored on the new window together
  // with the calling window's id, which ties the callback to the page that has to be answered.
  frame->setUserData(std::move(extras));
  frame->setCallbackId_forFrame(callbackId, callingFrameID());
  return frame;
}

// Expects [group id, [windows, group styles, callback id]], where each window has the same form as
// the parameters of JSWindow_NWindow. The group needs a calling window and a non-empty id, and
// both are checked before a window is created, so a refused call leaves no stray windows.
void NXUI::JSWindow_createGroup(const Json& params) {
  auto window = appWindow();
  auto calling = JSFrameContext();
  const std::string& groupID = text(at(params, 0));
  if (window == nullptr || calling == nullptr || groupID.empty()) return;
  const Json& values = at(params, 1);
  std::vector<Ref<MVRCoreAppFrame>> frames;
  const Json& elements = at(values, 0);
  // An element that yields no window is skipped, and later ones move up: if the second of three
  // fails, the third takes index 1 in the group. The false means the windows are not told to load
  // at once. With no usable element the group is still created, from an empty list.
  for (std::size_t i = 0; elements.is_array() && i < elements.size(); ++i) {
    if (auto frame = JSWindow_NWindow_withImmediatelyLoad(elements[i], false))
      frames.push_back(frame);
  }
  // Here the calling window holds the callback, filed under the group's id, and it is in place
  // before the group is created.
  calling->setCallbackId_forFrame(text(at(values, 2)), groupID);
  window->createWebviewGroup_withID_withSubWebviews(at(values, 1), groupID, std::move(frames));
}

// The fallback -1 doubles as the sign for no choice, so a page that passes -1 changes nothing.
// Other indexes go to the group as they are, and an unknown group id is ignored.
void NXUI::JSWindow_setSelectIndex(const Json& params) {
  const long index = NXPluginParamHelper::getIntValue_defalut(at(at(params, 1), 0), -1);
  auto window = appWindow();
  if (index == -1 || window == nullptr) return;
  if (auto group = window->getWebviewGroupByID(text(at(params, 0)))) group->setSelectIndex(index);
}
