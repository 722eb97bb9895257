// The window plugin's events: listener registration, delivery of the host's window
// notifications to the listening pages, and the back key.
#include <map>
#include <vector>

#include "host/MVRAppContext.h"
#include "host/MVRStrings.h"
#include "platform/foundation/NSArray.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/NSNumber.h"
#include "plugins/ui/NXUI.h"

namespace {
using Json = NXUI::Json;

// Gives a reference into the JSON value itself, so it stays valid only while that value lives and
// is not changed. Anything that is not a string reads as the shared empty string, which lets
// callers test for a missing or mistyped entry with empty().
const std::string& text(const Json& value) {
  static const std::string none;
  return value.is_string() ? value.get_ref<const std::string&>() : none;
}

// Which host notifications signal each event a page may listen to.
const std::map<std::string, std::vector<const char*>, std::less<>>& eventTable() {
  // Built once on first use. An event may name several notifications: popGesture has three, so one
  // listener hears the start, the moves and the end under the same event name. The back key has no
  // entry here because it arrives through the key event delegate instead.
  static const std::map<std::string, std::vector<const char*>, std::less<>> table{
      {g_mvr_string_close, {MVRCoreAppFrameDidCloseNotificationKey}},
      {g_mvr_string_loaded, {MVRCoreAppFrameDidLoadNotificationKey}},
      {g_mvr_string_titleUpdate, {MVRCoreAppFrameTitleUpdaedNotificationKey}},
      {g_mvr_string_loading, {MVRCoreAppFrameWillLoadNotificationKey}},
      {g_mvr_string_failed, {MVRCoreAppFrameLoadFailedNotificationKey}},
      {g_mvr_string_show, {MVRCoreAppFrameShowNotificationKey}},
      {g_mvr_string_hide, {MVRCoreAppFrameHideNotificationKey}},
      {g_mvr_string_popGesture,
       {MVRCoreAppFramePopGestureStartNotificationKey, MVRCoreAppFramePopGestureMoveNotificationKey,
        MVRCoreAppFramePopGestureEndNotificationKey}},
      {g_mvr_string_maskClick, {MVRCoreAppFrameMaskClickNotificationKey}},
      {g_mvr_string_recovery, {MVRCoreAppFrameRecoveryEventName}},
      {g_mvr_string_slideBounce, {MVRCoreAppFrameSlideBounceNotificationKey}},
      {g_mvr_string_selectchanged, {H5CoreWebviewGroupSelectchanged}},
      {g_mvr_string_rendered, {MVRCoreAppFrameRenderedNotificationKey}},
      {g_mvr_string_resize, {MVRCoreAppFrameResizeNotificationKey}},
      {g_mvr_string_rendering, {MVRCoreAppFrameRenderingNotificationKey}},
      {g_mvr_string_progresschange, {MVRCoreAppFrameProgressChangeNotificationKey}},
      {g_mvr_string_pullToRefresh, {MVRCoreAppFrameRefreshTableHeaderEndNotificationKey}},
      {g_mvr_string_searchInputChanged,
       {MVRCoreAppFrameTitleNViewSearchInputChangedNotificationKey}},
      {g_mvr_string_searchInputConfirmed,
       {MVRCoreAppFrameTitleNViewSearchInputConfirmedNotificationKey}},
      {g_mvr_string_searchInputClicked,
       {MVRCoreAppFrameTitleNViewSearchInputClickedNotificationKey}},
      {g_mvr_string_searchInputFocusChanged,
       {MVRCoreAppFrameTitleNViewSearchInputFocusChangedNotificationKey}},
  };
  return table;
}

// Key events are counted in keyEventCallback rather than listed by window in eventListeners, so
// adding and removing them takes a separate path.
bool isKeyEvent(const std::string& name) {
  return name == g_mvr_string_back;
}

// These four notifications name their window by id in the user info instead of carrying the frame
// as their object, so handleWebviewEvent must send them to deliverSearchInput.
bool isSearchInput(const std::string& event) {
  return event == g_mvr_string_searchInputChanged || event == g_mvr_string_searchInputConfirmed ||
         event == g_mvr_string_searchInputClicked || event == g_mvr_string_searchInputFocusChanged;
}

// The keep flag lets the page's callback stay registered after this result; window events can
// occur many times for one registration.
std::string keptResult(const Json& payload) {
  auto result = MVRPluginResult::resultWithStatus(MVRCommandStatus::OK, payload);
  result->setKeepCallback(true);
  return result->toJSONString();
}
}  // namespace

// The parameters are the id of the window listened to, then an array whose first entry is the
// event name. An event that is neither in the table nor a key event is ignored.
void NXUI::JSWindow_addEventListener(const Json& params) {
  const std::string& event = text(at(at(params, 1), 0));
  if (!params.is_array() || params.size() < 2 || event.empty()) return;
  if (auto found = eventTable().find(event); found != eventTable().end()) {
    if (!at(params, 0).is_string()) return;
    if (!state_.eventListeners.is_object()) state_.eventListeners = Json::object();
    // The observers are added for the first listener of an event only. Removing listeners leaves
    // the event's key in place, so this stays false afterwards; observing again would deliver each
    // notification twice.
    const bool first = !state_.eventListeners.contains(event);
    // Duplicates are kept: a window id added twice is called back twice for each notification.
    state_.eventListeners[event].push_back(at(params, 0));
    if (first) observe(event, found->second);
  } else if (isKeyEvent(event)) {
    auto calling = JSFrameContext();
    if (calling == nullptr) return;
    calling->keyEventDelegate()->addDelegate(self());
    // A count added before the page has loaded would be set back to zero by handleWebviewLoaded.
    // The flag carries the request past that reset, and several early calls end up as a count of
    // one.
    if (calling->isLoaded()) {
      addKeyJsListenerCount(event);
    } else {
      state_.addJsBackKeyHandleAfterLoad = true;
    }
  }
}

// Adds one observer for each notification name and keeps the returned tokens in the plugin's
// state. The event name is copied into each block because the notifications arrive after this call
// has returned.
void NXUI::observe(const std::string& event, const std::vector<const char*>& names) {
  // The blocks hold the plugin weakly, so an observer does not keep it alive, and a notification
  // that comes after its end does nothing. The plugin must already be owned by a shared pointer
  // here.
  WeakRef<NXUI> weak = std::static_pointer_cast<NXUI>(shared_from_this());
  for (const char* name : names) {
    state_.observers.push_back(NSNotificationCenter::defaultCenter().addObserverForName(
        name, nullptr, [weak, event](const Ref<NSNotification>& notification) {
          if (auto ui = weak.lock()) ui->handleWebviewEvent(event, notification);
        }));
  }
}

void NXUI::JSWindow_removeEventLisenter(const Json& params) {
  if (!params.is_array() || params.size() < 2) return;
  const std::string& event = text(at(at(params, 1), 0));
  // A key event is counted down only while it has an entry, even one reset to zero; the window id
  // plays no part in it.
  if (isKeyEvent(event) && state_.keyEventCallback.is_object() &&
      state_.keyEventCallback.contains(event)) {
    return removeKeyJsListenerCount(event);
  }
  if (!state_.eventListeners.is_object() || !state_.eventListeners.contains(event)) return;
  Json& list = state_.eventListeners[event];
  // The remaining ids are gathered in a new array, since erasing from the list while walking it
  // would upset the loop. All copies of the id go: removing w1 from [w1, w2, w1] leaves [w2].
  Json kept = Json::array();
  for (const auto& id : list) {
    if (id != at(params, 0)) kept.push_back(id);
  }
  // An emptied list is stored, not erased, because addEventListener reads the key's presence as
  // proof that the observers exist.
  list = std::move(kept);
}

// Stores the callback id on the target window under the calling page's frame id.
// handleNotification and deliverSearchInput later ask the window for it with that same frame id.
void NXUI::JSWindow_setcallbackid(const Json& params) {
  auto frame = windowOf(params);
  const std::string calling = callingFrameID();
  if (frame == nullptr || calling.empty()) return;
  frame->setCallbackId_forFrame(text(at(at(params, 1), 0)), calling);
}

// Sorts notifications by where they carry their window: in the user info for group selection and
// search input, in an array for progress, and as the notification's object for the rest.
void NXUI::handleWebviewEvent(const std::string& event, const Ref<NSNotification>& notification) {
  if (event == g_mvr_string_selectchanged) return deliverGroupSelection(notification);
  if (isSearchInput(event)) return deliverSearchInput(event, notification);
  if (event == g_mvr_string_progresschange) {
    // Progress arrives as an array of the frame followed by a fraction. The page is given a
    // percentage, so 0.25 becomes 25, and a second entry that is not a number becomes 0.
    auto list = std::dynamic_pointer_cast<NSArray>(notification->object());
    if (list == nullptr) return;
    auto fraction = std::dynamic_pointer_cast<NSNumber>(list->objectAtIndex(1));
    const Json args{{"progress", fraction == nullptr ? 0.0 : fraction->doubleValue() * 100}};
    return handleNotification(std::dynamic_pointer_cast<MVRCoreAppFrame>(list->objectAtIndex(0)),
                              event, args);
  }
  // If the object is not a frame the cast gives null; eventArgs then returns null and
  // handleNotification drops the event.
  auto frame = std::dynamic_pointer_cast<MVRCoreAppFrame>(notification->object());
  handleNotification(frame, event, eventArgs(event, frame, notification->userInfo()));
}

// What an event carries, read when it is delivered; null for none.
NXUI::Json NXUI::eventArgs(const std::string& event, const Ref<MVRCoreAppFrame>& frame,
                           const Json& userInfo) {
  if (frame == nullptr) return nullptr;
  if (event == g_mvr_string_titleUpdate) return Json{{"title", frame->docTitle()}};
  // A null value here makes handleNotification leave out the args key.
  if (event == g_mvr_string_slideBounce) return userInfo.is_object() ? userInfo : Json();
  if (event == g_mvr_string_resize) {
    // The web view's own size is preferred, and the frame's bounds serve when the engine's view is
    // not a UIView.
    auto content = std::dynamic_pointer_cast<UIView>(frame->webEngine()->webview());
    const CGSize size = content != nullptr ? content->frame().size : frame->bounds().size;
    return Json{{g_mvr_string_width, size.width}, {g_mvr_string_height, size.height}};
  }
  if (event == g_mvr_string_popGesture) {
    // The user info is merged last, so its entries win over a key of the same name.
    Json args{{"private_args", windowDescriptor(frame)}};
    if (userInfo.is_object()) args.update(userInfo);
    return args;
  }
  return nullptr;
}

void NXUI::handleNotification(const Ref<MVRCoreAppFrame>& frame, const std::string& event,
                              const Json& args) {
  auto context = appContext();
  // Observers are registered without a sender filter, so frames of other application contexts turn
  // up here and must be dropped.
  if (frame == nullptr || context == nullptr || frame->appContext() != context) return;
  const Json listeners = state_.eventListeners.is_object()
                             ? state_.eventListeners.value(event, Json::array())
                             : Json::array();
  const std::string calling = callingFrameID();
  for (const auto& id : listeners) {
    // The listener id only selects the window. The callback id comes from that window, as stored
    // there for the calling page.
    if (text(id) != frame->frameID()) continue;
    Json payload{{"evt", event}};
    if (!args.is_null()) payload["args"] = args;
    toCallback_withReslut(frame->callbackIdForFrame(calling), keptResult(payload));
  }
}

void NXUI::deliverGroupSelection(const Ref<NSNotification>& notification) {
  const Json& info = notification->userInfo();
  const std::string& group = text(NXUI::field(info, g_mvr_string_id));
  auto calling = JSFrameContext();
  if (group.empty() || calling == nullptr || !state_.eventListeners.is_object()) return;
  // The lookup runs the other way round from handleNotification: the calling frame is asked for
  // the callback id it holds under the group's id.
  const Json listeners = state_.eventListeners.value(g_mvr_string_selectchanged, Json::array());
  for (const auto& id : listeners) {
    if (text(id) != group) continue;
    const Json payload{{"evt", g_mvr_string_selectchanged},
                       {"args", {{"selectIndex", NXUI::field(info, "page")}}}};
    toCallback_withReslut(calling->callbackIdForFrame(group), keptResult(payload));
  }
}

void NXUI::deliverSearchInput(const std::string& event, const Ref<NSNotification>& notification) {
  const Json& info = notification->userInfo();
  const std::string& windowID = text(NXUI::field(info, "NwindowId"));
  auto window = appWindow();
  auto frame = window == nullptr ? nullptr : window->getFrameByID(windowID);
  if (frame == nullptr || !state_.eventListeners.is_object()) return;
  // The focus value is compared with the string "true", so anything else, a JSON boolean included,
  // is reported as false.
  const Json args = event == g_mvr_string_searchInputFocusChanged
                        ? Json{{"focus", NXUI::field(info, "focus") == "true"}}
                        : Json{{"text", NXUI::field(info, "text")}};
  const Json listeners = state_.eventListeners.value(event, Json::array());
  for (const auto& id : listeners) {
    if (text(id) != windowID) continue;
    toCallback_withReslut(frame->callbackIdForFrame(callingFrameID()),
                          keptResult(Json{{"evt", event}, {"args", args}}));
  }
}

void NXUI::addKeyJsListenerCount(const std::string& key) {
  if (!state_.keyEventCallback.is_object()) state_.keyEventCallback = Json::object();
  const Json& count = NXUI::field(state_.keyEventCallback, key);
  // A missing count starts at 1, a count reset to 0 becomes 1 again, and 2 becomes 3.
  state_.keyEventCallback[key] = count.is_number_integer() ? count.get<long>() + 1 : 1;
}

void NXUI::resetJsListenerCount(const std::string& key) {
  // The entry is zeroed, not erased, and no entry is created where there was none.
  if (state_.keyEventCallback.is_object() && state_.keyEventCallback.contains(key))
    state_.keyEventCallback[key] = 0;
}

void NXUI::removeKeyJsListenerCount(const std::string& key) {
  const Json& count = NXUI::field(state_.keyEventCallback, key);
  // A count of 2 drops to 1, while 1 or 0 removes the entry altogether.
  if (count.is_number_integer() && count.get<long>() > 1) {
    state_.keyEventCallback[key] = count.get<long>() - 1;
  } else if (state_.keyEventCallback.is_object()) {
    state_.keyEventCallback.erase(key);
  }
}

void NXUI::handleWebviewLoaded() {
  // The reset has to come before the pending request is added. With a count of 3 and the flag set,
  // the result is 1; in the other order it would be 0.
  resetJsListenerCount(g_mvr_string_back);
  if (state_.addJsBackKeyHandleAfterLoad) addKeyJsListenerCount(g_mvr_string_back);
  state_.addJsBackKeyHandleAfterLoad = false;
}

bool NXUI::canHandleKeyEvent(const std::string& key) const {
  const Json& count = NXUI::field(state_.keyEventCallback, key);
  return (count.is_number_integer() && count.get<long>() > 0) || state_.addJsBackKeyHandleAfterLoad;
}

bool NXUI::handleKeyEvent_withArgs(long keyType, const Ref<NSObject>&) {
  // Only key type 0 is handled. False is returned whenever nothing was sent to the page.
  if (keyType != 0 || !state_.keyEventCallback.is_object()) return false;
  auto calling = JSFrameContext();
  if (calling == nullptr || !canHandleKeyEvent(g_mvr_string_back)) return false;
  toSucessCallback_withJSON_keepCallback(
      calling->callbackIdForFrame(calling->frameID()),
      Json{{"evt", g_mvr_string_back},
           {"args", {{"keyType", g_mvr_string_backbutton}, {"keyCode", ""}}}},
      true);
  return true;
}
