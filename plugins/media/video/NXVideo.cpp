/*
 * Runs the page's video calls against a table of players keyed by the JSON text of their id. An
 * action looks its context up from argument 0, checks the remaining arguments and forwards to the
 * context or its play view, so bad input ends in no call at all. Events travel the other way: a
 * context reports to this object as its delegate, which finds the listening page's frame and
 * delivers the callback there. Page show, hide and close reach the players through the frame id
 * stored at creation.
 */
#include "plugins/media/video/NXVideo.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "host/KJPathUtil.h"
#include "host/MVRAppContext.h"
#include "host/MVRAppWindow.h"
#include "host/MVRCoreAppFrame.h"
#include "host/MVRStrings.h"
#include "host/NXPluginParamHelper.h"
#include "platform/objc/ClassBuilder.h"

OBJC_IMPLEMENT(NXVideo) {
  builder.action<&NXVideo::VideoPlayer>("VideoPlayer:")
      .action<&NXVideo::VideoPlayer_play>("VideoPlayer_play:")
      .action<&NXVideo::VideoPlayer_pause>("VideoPlayer_pause:")
      .action<&NXVideo::VideoPlayer_stop>("VideoPlayer_stop:")
      .action<&NXVideo::VideoPlayer_seek>("VideoPlayer_seek:")
      .action<&NXVideo::VideoPlayer_playbackRate>("VideoPlayer_playbackRate:")
      .action<&NXVideo::VideoPlayer_sendDanmu>("VideoPlayer_sendDanmu:")
      .action<&NXVideo::VideoPlayer_requestFullScreen>("VideoPlayer_requestFullScreen:")
      .action<&NXVideo::VideoPlayer_exitFullScreen>("VideoPlayer_exitFullScreen:")
      .action<&NXVideo::VideoPlayer_show>("VideoPlayer_show:")
      .action<&NXVideo::VideoPlayer_hide>("VideoPlayer_hide:")
      .action<&NXVideo::VideoPlayer_hideStatusBar>("VideoPlayer_hideStatusBar:")
      .action<&NXVideo::VideoPlayer_showStatusBar>("VideoPlayer_showStatusBar:")
      .action<&NXVideo::VideoPlayer_close>("VideoPlayer_close:")
      .action<&NXVideo::VideoPlayer_setOptions>("VideoPlayer_setOptions:")
      .action<&NXVideo::VideoPlayer_addEventListener>("VideoPlayer_addEventListener:")
      .action<&NXVideo::resize>("resize:")
      .action<&NXVideo::getVideoPlayerById>("getVideoPlayerById:");
}

namespace {
using Json = nlohmann::ordered_json;
using Reader = NXPluginParamHelper;

// Dumping keeps the JSON type in the key: the number 1 becomes 1 and the text "1" keeps its
// quotes, so they name two different players. A page must therefore use the same type in later
// calls.
std::string keyOf(const Json& id) {
  return id.dump();
}

// The unsigned char parameter matters: std::tolower is undefined for negative values, which plain
// char can hold for bytes above 127.
std::string lower(std::string text) {
  std::ranges::transform(text, text.begin(),
                         [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

// Limits a page number to plus or minus 1e9, so 5e12 becomes 1e9, and swaps NaN or infinity for
// the fallback. The fallback itself is returned unclamped.
double finite(const Json& value, double fallback) {
  const double read = Reader::getFloatValue_defalut(value, fallback);
  return std::isfinite(read) ? std::clamp(read, -1e9, 1e9) : fallback;
}

// Up to four numbers; missing ones are 0.
CGRect rectOf(const Json& value) {
  // A value that is not an array leaves the zeros in place, giving an empty rectangle at the
  // origin; elements after the fourth are ignored.
  double part[4] = {0, 0, 0, 0};
  if (value.is_array()) {
    for (std::size_t i = 0; i < 4 && i < value.size(); ++i) part[i] = finite(value[i], 0);
  }
  // Only the size is held at 0 or above: [-10, 20, -5, 40] gives origin (-10, 20) and size 0 by
  // 40.
  return {{part[0], part[1]}, {std::max(part[2], 0.0), std::max(part[3], 0.0)}};
}
}  // namespace

// Ends each player explicitly, since a context is reference counted and could outlive its entry in
// the table.
NXVideo::~NXVideo() {
  for (const auto& [key, context] : allVideoPlayer_) context->destroy();
}

// A non-null result also proves that method is non-null, which is why the actions read further
// arguments after testing only the context.
Ref<H5VideoContext> NXVideo::contextOf(const Ref<NXMethod>& method) const {
  if (method == nullptr) return nullptr;
  const auto found = allVideoPlayer_.find(keyOf(method->getArgumentAtIndex(0)));
  return found == allVideoPlayer_.end() ? nullptr : found->second;
}

// Without a page frame the path is resolved against an empty base.
std::string NXVideo::sysPath(const std::string& path) const {
  const Ref<MVRCoreAppFrame> frame = JSFrameContext();
  return KJPathUtil::h5Path2SysPath_basePath_context(path, frame ? frame->baseURL() : "",
                                                     appContext());
}

// A new player under an id in use replaces the old one, which is closed first.
void NXVideo::VideoPlayer(Ref<NXMethod> method) {
  if (method == nullptr) return;
  const Json id = method->getArgumentAtIndex(0);
  const CGRect frame = rectOf(method->getArgumentAtIndex(1));
  Json options = method->getArgumentAtIndex(2);
  if (!options.is_object()) options = Json::object();
  const Json name = method->getArgumentAtIndex(3);
  // Written into options before the settings are read, so the setting and the styles passed to the
  // context both see the same default.
  if (!options.contains(g_mvr_string_position)) options[g_mvr_string_position] = "static";
  const Ref<H5VideoPlaySetting> setting = H5VideoPlaySetting::settingWithOptions(options);
  if (setting->url) setting->url = sysPath(*setting->url);
  if (setting->poster) setting->poster = sysPath(*setting->poster);
  // Must come before the new context is stored: close erases by key, so running it afterwards
  // would remove and destroy the new player.
  close(keyOf(id));
  auto context = objc_new<H5VideoContext>();
  context->initWithFrame_withSetting_withStyles(frame, setting, options);
  context->setUid(id);
  // Only a text name is kept; it is what getVideoPlayerById compares. Without one, the page frame
  // becomes the hosted view below.
  if (name.is_string()) context->setUserId(name.get<std::string>());
  allVideoPlayer_[keyOf(id)] = context;
  context->setDelegate(self());
  const Ref<MVRCoreAppFrame> page = JSFrameContext();
  // This id ties the player to its page: forEachInFrame compares it when the page shows, hides or
  // closes.
  if (page != nullptr) context->setWebviewId(page->frameID());
  context->videoPlayView()->setAppFrame(page);
  if (!name.is_string()) context->setHostedView(page);
}

void NXVideo::VideoPlayer_play(Ref<NXMethod> method) {
  if (auto context = contextOf(method)) context->videoPlayView()->play();
}

void NXVideo::VideoPlayer_pause(Ref<NXMethod> method) {
  if (auto context = contextOf(method)) context->videoPlayView()->pause();
}

void NXVideo::VideoPlayer_stop(Ref<NXMethod> method) {
  if (auto context = contextOf(method)) context->videoPlayView()->stop();
}

void NXVideo::VideoPlayer_seek(Ref<NXMethod> method) {
  const auto context = contextOf(method);
  if (context == nullptr) return;
  // The fallback -1 doubles as the mark for "no usable position", so it and negative input are
  // dropped while 0 is passed on.
  const double position = finite(method->getArgumentAtIndex(1), -1);
  if (position >= 0) context->videoPlayView()->seek(static_cast<float>(position));
}

void NXVideo::VideoPlayer_playbackRate(Ref<NXMethod> method) {
  const auto context = contextOf(method);
  if (context == nullptr) return;
  // Same rule as for seeking: a rate of 0 reaches the player, a negative or non-finite one does
  // not.
  const double rate = finite(method->getArgumentAtIndex(1), -1);
  if (rate >= 0) context->videoPlayView()->playbackReate(static_cast<float>(rate));
}

void NXVideo::VideoPlayer_sendDanmu(Ref<NXMethod> method) {
  if (auto context = contextOf(method)) {
    context->videoPlayView()->sendDanmaku(method->getArgumentAtIndex(1));
  }
}

void NXVideo::VideoPlayer_requestFullScreen(Ref<NXMethod> method) {
  if (auto context = contextOf(method)) {
    context->videoPlayView()->requestFullScreen(
        H5VideoPlaySetting::directionFromObject(method->getArgumentAtIndex(1)));
  }
}

void NXVideo::VideoPlayer_exitFullScreen(Ref<NXMethod> method) {
  if (auto context = contextOf(method)) context->videoPlayView()->exitFullScreenForjs();
}

void NXVideo::VideoPlayer_show(Ref<NXMethod> method) {
  if (auto context = contextOf(method)) context->setHidden(false);
}

void NXVideo::VideoPlayer_hide(Ref<NXMethod> method) {
  if (auto context = contextOf(method)) context->setHidden(true);
}

void NXVideo::VideoPlayer_hideStatusBar(Ref<NXMethod> method) {
  if (auto context = contextOf(method)) context->hideStatusBar();
}

void NXVideo::VideoPlayer_showStatusBar(Ref<NXMethod> method) {
  if (auto context = contextOf(method)) context->showStatusBar();
}

void NXVideo::close(const std::string& key) {
  const auto found = allVideoPlayer_.find(key);
  if (found == allVideoPlayer_.end()) return;
  // Holds the context across the erase, which drops the table's reference and invalidates found.
  // Erasing before destroy means that a lookup made while the player shuts down no longer finds
  // it.
  const Ref<H5VideoContext> context = found->second;
  allVideoPlayer_.erase(found);
  context->destroy();
}

void NXVideo::VideoPlayer_close(Ref<NXMethod> method) {
  if (method != nullptr) close(keyOf(method->getArgumentAtIndex(0)));
}

// Expects key in lower case already, as VideoPlayer_setOptions passes it. The value is taken by
// copy because a "src" text is rewritten before it is forwarded.
void NXVideo::applyOption(const Ref<H5VideoContext>& context, const std::string& key, Json value) {
  const Ref<H5VideoPlayView> player = context->videoPlayView();
  if (key == "direction") {
    player->setControlValue_forKey(H5VideoPlaySetting::directionFromObject(value), key);
  } else if (key == "danmu-list") {
    // The new list replaces the old one, so a value that is not an array just empties it.
    player->clearDanmaku();
    if (value.is_array()) {
      for (const Json& each : value) player->sendDanmaku(each);
    }
  } else if (key == "position") {
    const Ref<MVRCoreAppFrame> frame = JSFrameContext();
    const Ref<H5VideoPlaySetting>& setting = player->setting();
    // An unset position counts as "static", matching the default that VideoPlayer writes.
    const std::string now = setting->position.value_or("static");
    // Acts only on a real change, so sending "absolute" twice moves the view once. A missing page
    // or another position value leaves both view and setting alone.
    if (frame != nullptr && value == "absolute" && now == "static") {
      frame->addSubview(context->hostedView());
      frame->bringSubviewToFront(context->hostedView());
      // The next "position" option is compared with this, so it has to follow each move of the
      // view.
      setting->position = "absolute";
    } else if (frame != nullptr && value == "static" && now == "absolute") {
      frame->addSubview(context->hostedView());
      setting->position = "static";
    }
  } else {
    if (key == "src" && value.is_string()) value = sysPath(value.get<std::string>());
    player->setControlValue_forKey(value, key);
  }
}

void NXVideo::VideoPlayer_setOptions(Ref<NXMethod> method) {
  const auto context = contextOf(method);
  const Json options = method == nullptr ? Json() : method->getArgumentAtIndex(1);
  if (context == nullptr || !options.is_object() || options.empty()) return;
  // Options are applied in the order the page wrote them, because ordered_json keeps insertion
  // order. Lowering the key makes "SRC" and "src" reach the same branch.
  for (const auto& [key, value] : options.items()) applyOption(context, lower(key), value);
}

void NXVideo::VideoPlayer_addEventListener(Ref<NXMethod> method) {
  const auto context = contextOf(method);
  if (context == nullptr) return;
  const Json event = method->getArgumentAtIndex(1);
  const Json callback = method->getArgumentAtIndex(2);
  // Both must be text and the event name non-empty; otherwise any listener set earlier stays as it
  // was.
  if (!event.is_string() || event.get<std::string>().empty() || !callback.is_string()) return;
  // The calling page's id is stored with the callback, so events go to the page that listens even
  // when another page made the player.
  context->setListener_forEvt_forWebviewId(callback.get<std::string>(),
                                           lower(event.get<std::string>()), method->htmlID());
}

void NXVideo::resize(Ref<NXMethod> method) {
  if (auto context = contextOf(method)) context->setFrame(rectOf(method->getArgumentAtIndex(1)));
}

std::string NXVideo::getVideoPlayerById(Ref<NXMethod> method) {
  Json answer = {{"uid", ""}, {"name", ""}};
  const Json name = method == nullptr ? Json() : method->getArgumentAtIndex(0);
  if (!name.is_string()) return resultWithJSON(answer);
  // Walks the table in key order and stops at the first match. With two players of the same name
  // under ids 2 and 10, the one under 10 answers, since "10" sorts before "2" as text.
  for (const auto& [key, context] : allVideoPlayer_) {
    if (context->userId() && lower(*context->userId()) == lower(name.get<std::string>())) {
      // Returns the id in its original JSON type and the name as the player was given it, not as
      // the caller spelled it.
      answer = {{"uid", context->uid()}, {"name", *context->userId()}};
      break;
    }
  }
  return resultWithJSON(answer);
}

Ref<H5VideoPlayView> NXVideo::__getNativeViewById(const Json& id) const {
  const auto found = allVideoPlayer_.find(keyOf(id));
  return found == allVideoPlayer_.end() ? nullptr : found->second->videoPlayView();
}

void NXVideo::toSucessCallback_inWebview_withJSON_keepCallback(const std::string& callbackId,
                                                               const std::string& webviewId,
                                                               const Json& payload,
                                                               bool keep) const {
  const Ref<MVRAppContext> app = appContext();
  if (callbackId.empty() || app == nullptr || app->appWindow() == nullptr) return;
  // Looked up at each delivery instead of being held, so a page closed in the meantime simply gets
  // nothing.
  const Ref<MVRCoreAppFrame> frame = app->appWindow()->getFrameByID(webviewId);
  if (frame == nullptr) return;
  frame->deliverCallback(callbackId,
                         MVRPluginResult::JSONStringFor(MVRCommandStatus::OK, payload, keep));
}

void NXVideo::sendEvent_toJsCallback_withParams_inWebview(const std::string&,
                                                          const std::string& callbackId,
                                                          const Json& params,
                                                          const std::string& webviewId) {
  // Null params become an empty object, so the listener receives an object. The final true keeps
  // the callback for later events.
  toSucessCallback_inWebview_withJSON_keepCallback(
      callbackId, webviewId, params.is_null() ? Json::object() : params, true);
}

template <class Each>
void NXVideo::forEachInFrame(const Ref<MVRCoreAppFrame>& frame, Each each) const {
  if (frame == nullptr) return;
  // Keys are collected before any is acted on: onAppFrameWillClose erases entries, which would
  // invalidate the iterator of a loop running over the map itself.
  std::vector<std::string> keys;
  for (const auto& [key, context] : allVideoPlayer_) {
    if (context->webviewId() == frame->frameID()) keys.push_back(key);
  }
  for (const std::string& key : keys) each(key);
}

void NXVideo::onAppFrameWillClose(const Ref<MVRCoreAppFrame>& frame) {
  NXPlugin::onAppFrameWillClose(frame);
  forEachInFrame(frame, [this](const std::string& key) { close(key); });
}

void NXVideo::onAppFrameDidShow(const Ref<MVRCoreAppFrame>& frame) {
  NXPlugin::onAppFrameDidShow(frame);
  forEachInFrame(frame,
                 [this](const std::string& key) { allVideoPlayer_.at(key)->setHidden(false); });
}

void NXVideo::onAppFrameDidHidden(const Ref<MVRCoreAppFrame>& frame) {
  NXPlugin::onAppFrameDidHidden(frame);
  forEachInFrame(frame,
                 [this](const std::string& key) { allVideoPlayer_.at(key)->setHidden(true); });
}
