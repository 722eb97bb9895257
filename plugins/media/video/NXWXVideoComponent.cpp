/*
 * Builds one player from the element's attributes, places it, and passes calls and events between
 * page and player. initWithRef stores the attributes and bound events; the first loadView or
 * layoutDidFinish creates the player from them, and viewDidLoad and layoutDidFinish then give it
 * the view's frame and the settings. Later attribute changes go through setOptions and page calls
 * through the exported methods, both ending at player(). Events come back through
 * sendEvent_withParams, which passes on only those the page has bound.
 */
#include "plugins/media/video/NXWXVideoComponent.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "host/KJPathUtil.h"
#include "host/MVRCore.h"
#include "host/MVRCoreAppFrame.h"
#include "host/WXSDKInstance.h"
#include "platform/objc/ClassBuilder.h"
#include "platform/uikit/UIScreen.h"

OBJC_IMPLEMENT(NXWXVideoComponent) {
  using C = NXWXVideoComponent;
  // Each wx_export_method class method returns a selector text that is registered again below as
  // an instance method, such as "seek:" from number 55. Change the two together, colon included,
  // or the exported name no longer matches a method.
  builder.classMethod<&C::wx_export_method_51>("wx_export_method_51")
      .classMethod<&C::wx_export_method_52>("wx_export_method_52")
      .classMethod<&C::wx_export_method_53>("wx_export_method_53")
      .classMethod<&C::wx_export_method_54>("wx_export_method_54")
      .classMethod<&C::wx_export_method_55>("wx_export_method_55")
      .classMethod<&C::wx_export_method_56>("wx_export_method_56")
      .classMethod<&C::wx_export_method_57>("wx_export_method_57")
      .classMethod<&C::wx_export_method_58>("wx_export_method_58")
      .classMethod<&C::wx_export_method_59>("wx_export_method_59")
      .classMethod<&C::wx_export_method_60>("wx_export_method_60")
      .method<&C::play>("play")
      .method<&C::pause>("pause")
      .method<&C::stop>("stop")
      .method<&C::playbackRate>("playbackRate:")
      .method<&C::seek>("seek:")
      .method<&C::sendDanmu>("sendDanmu:")
      .method<&C::requestFullScreen>("requestFullScreen:")
      .method<&C::exitFullScreen>("exitFullScreen")
      .method<&C::hideStatusBar>("hideStatusBar")
      .method<&C::showStatusBar>("showStatusBar");
}

namespace {
constexpr double kDefaultWidthPixels = 300;
constexpr double kDefaultHeightPixels = 225;

// A page number as a float, else the fallback.
float numberOr(const nlohmann::ordered_json& value, float fallback) {
  // Only JSON numbers count, so the text "1.5" yields the fallback.
  if (!value.is_number()) return fallback;
  const double number = value.get<double>();
  return std::isfinite(number) ? static_cast<float>(number) : fallback;
}

bool hasScheme(const std::string& text) {
  const auto colon = text.find("://");
  return colon != std::string::npos && colon > 0 &&
         std::all_of(text.begin(), text.begin() + static_cast<long>(colon), [](char c) {
           return std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.';
         });
}
}  // namespace

NXWXVideoComponent::~NXWXVideoComponent() {
  // The context is null when neither loadView nor layoutDidFinish has run.
  if (videoContext_ != nullptr) videoContext_->destroy();
}

// The events the element is created with count as bound from the start.
void NXWXVideoComponent::initWithRef_type_styles_attributes_events_weexInstance(
    const std::string& ref, const std::string& type, const Json& styles, const Json& attributes,
    const Json& events, const Ref<WXSDKInstance>& instance) {
  WXComponent::initWithRef_type_styles_attributes_events_weexInstance(ref, type, styles, attributes,
                                                                      events, instance);
  // Kept because the player is built later; VideoPlayer reads its settings from here.
  pattributes_ = attributes.is_object() ? attributes : Json::object();
  if (!events.is_array()) return;
  for (const Json& name : events) {
    if (name.is_string()) addEvent(name.get<std::string>());
  }
}

Ref<UIView> NXWXVideoComponent::loadView() {
  // The null test here and in layoutDidFinish keeps it to one player: VideoPlayer overwrites
  // videoContext_ without destroying what it held.
  if (videoContext_ == nullptr) VideoPlayer();
  return videoContext_->tVideoPlayView();
}

void NXWXVideoComponent::viewDidLoad() {
  WXComponent::viewDidLoad();
  // The player was made with an empty frame and has not been given its settings yet; this call
  // supplies both.
  videoContext_->creatFrame_withSetting_withStyles(view()->frame(), setting_, Json());
  zv_setDefaultWidthPixel_defaultHeightPixel(kDefaultWidthPixels, kDefaultHeightPixels);
}

// Laid out in its place, the player may start by itself ("autoplay").
void NXWXVideoComponent::layoutDidFinish() {
  if (videoContext_ == nullptr) VideoPlayer();
  // Repeated since the frame may differ from the one viewDidLoad used. It comes before
  // prepareAutoPlay, so the player has its final place when it may start.
  videoContext_->creatFrame_withSetting_withStyles(view()->frame(), setting_, Json());
  player()->prepareAutoPlay();
}

void NXWXVideoComponent::updateAttributes(const Json& changed) {
  setOptions(changed);
}

// Maps an event name to the field that records its binding, so addEvent, removeEvent and
// sendEvent_withParams share one list. An unknown name gives null, which all three ignore. A new
// event needs a field and a row here.
bool* NXWXVideoComponent::flagOf(const std::string& name) {
  const std::pair<const char*, bool*> flags[] = {
      {"play", &isplay_},
      {"pause", &ispause_},
      {"ended", &isended_},
      {"timeupdate", &istimeupdate_},
      {"fullscreenchange", &isfullscreenchange_},
      {"waiting", &iswaiting_},
      {"error", &iserror_},
      {"fullscreenclick", &fullscreenclick_},
      {"controlstoggle", &controlstoggle_},
      {"click", &click_},
  };
  for (const auto& [event, flag] : flags) {
    if (name == event) return flag;
  }
  return nullptr;
}

void NXWXVideoComponent::addEvent(const std::string& name) {
  if (bool* flag = flagOf(name)) *flag = true;
}

void NXWXVideoComponent::removeEvent(const std::string& name) {
  if (bool* flag = flagOf(name)) *flag = false;
}

// Only the "o-scalable" child shows, laid over the video.
void NXWXVideoComponent::insertSubview_atIndex(const Ref<WXComponent>& child, long index) {
  // Other child types are dropped, and so is a child that arrives before the player exists.
  if (child == nullptr || child->type() != "o-scalable" || player() == nullptr) return;
  WXComponent::insertSubview_atIndex(child, index);
  player()->addSubview(child->view());
  player()->bringSubviewToFront(child->view());
  subCoverView_ = child;
  // The size before full screen, put back by fullscreenchange_interfaceOrientation on leaving.
  initViewSize_ = calculatedFrame().size;
}

void NXWXVideoComponent::fullscreenchange_interfaceOrientation(bool on, long orientation) {
  const Ref<WXComponent> cover = subCoverView();
  if (cover == nullptr) return;
  CGSize size = initViewSize_;
  if (on) {
    const CGSize screen = UIScreen::mainScreen()->bounds().size;
    // Sorting the sides makes the result independent of how the screen is turned now. With 390 by
    // 844, orientation 1 gives 390 by 844 and any other value 844 by 390.
    const CGFloat shorter = std::min(screen.width, screen.height);
    const CGFloat longer = std::max(screen.width, screen.height);
    size = orientation == 1 ? CGSize{shorter, longer} : CGSize{longer, shorter};
  }
  // Set on the layout node, not on the view's frame, so that the child is laid out at the new
  // size.
  cover->flexCssNode().setStyleWidth(size.width);
  cover->flexCssNode().setStyleHeight(size.height);
}

void NXWXVideoComponent::sendEvent_withParams(const std::string& event, const Json& params) {
  const bool* flag = flagOf(event);
  if (flag == nullptr || !*flag) return;
  // The payload is wrapped, so {"a": 1} reaches the page as {"detail": {"a": 1}} and null as an
  // empty object.
  fireEvent_params(event, {{"detail", params.is_null() ? Json::object() : params}});
}

std::string NXWXVideoComponent::sysPath(const std::string& path) const {
  const Ref<WXSDKInstance> instance = weexInstance();
  const Ref<MVRCoreAppFrame> frame = instance != nullptr ? instance->frame() : nullptr;
  // Without a page there is no base path, and the empty result means "not resolved" to
  // convertVideoUrlString.
  if (frame == nullptr) return {};
  return KJPathUtil::h5Path2SysPath_basePath_context(path, frame->baseURL(), frame->appContext());
}

std::string NXWXVideoComponent::convertVideoUrlString(const std::string& text) const {
  if (text.empty() || hasScheme(text)) return text;
  const std::string path = sysPath(text);
  return path.empty() ? std::string() : "file://" + path;
}

void NXWXVideoComponent::VideoPlayer() {
  setting_ = WXH5VideoPlaySetting::settingWithOptions(pattributes_);
  if (setting_->url) setting_->url = convertVideoUrlString(*setting_->url);
  if (setting_->poster && !hasScheme(*setting_->poster))
    setting_->poster = sysPath(*setting_->poster);
  videoContext_ = objc_new<WXH5VideoContext>();
  videoContext_->initWithFrame(CGRectZero);
  videoContext_->setDelegate(self());
}

Ref<WXH5VideoPlayView> NXWXVideoComponent::player() const {
  return videoContext_ != nullptr ? videoContext_->videoPlayView() : nullptr;
}

void NXWXVideoComponent::setOptions(const Json& options) {
  if (!options.is_object() || options.empty() || player() == nullptr) return;
  // The loop runs over its own copy, so it does not depend on the caller's object while player
  // code runs.
  const Json copy = options;
  for (const auto& [key, value] : copy.items()) {
    // Keys are compared exactly as written, so "danmuList" needs its capital L.
    if (key == "direction") {
      player()->setControlValue_forKey(H5VideoPlaySetting::directionFromObject(value), key);
    } else if (key == "danmuList") {
      player()->clearDanmaku();
      // The list is already cleared here, so a value that is not an array leaves it empty.
      if (!value.is_array()) continue;
      for (const Json& item : value) player()->sendDanmaku(item);
    } else if (key == "src" && value.is_string()) {
      player()->setControlValue_forKey(convertVideoUrlString(value.get<std::string>()), key);
    } else if (key == "poster" && value.is_string() && !hasScheme(value.get<std::string>())) {
      player()->setControlValue_forKey(sysPath(value.get<std::string>()), key);
    } else {
      player()->setControlValue_forKey(value, key);
    }
  }
}

void NXWXVideoComponent::play(Ref<WXMethodCall>) {
  if (player() != nullptr) player()->play();
}

void NXWXVideoComponent::pause(Ref<WXMethodCall>) {
  if (player() != nullptr) player()->pause();
}

void NXWXVideoComponent::stop(Ref<WXMethodCall>) {
  if (player() != nullptr) player()->stop();
}

void NXWXVideoComponent::playbackRate(Ref<WXMethodCall> call) {
  // A missing call or an argument that is not a number becomes -1 and is dropped below; 0 passes.
  const float rate = call != nullptr ? numberOr(call->argumentAt(0), -1) : -1;
  if (rate >= 0 && player() != nullptr) player()->playbackReate(rate);
}

void NXWXVideoComponent::seek(Ref<WXMethodCall> call) {
  const float position = call != nullptr ? numberOr(call->argumentAt(0), -1) : -1;
  if (position >= 0 && player() != nullptr) player()->seek(position);
}

void NXWXVideoComponent::sendDanmu(Ref<WXMethodCall> call) {
  if (call != nullptr && player() != nullptr) player()->sendDanmaku(call->argumentAt(0));
}

void NXWXVideoComponent::requestFullScreen(Ref<WXMethodCall> call) {
  if (call == nullptr || player() == nullptr) return;
  const Json& options = call->argumentAt(0);
  // For a non-object, end() only gives found a value; the is_object test is repeated before found
  // is used.
  const auto found = options.is_object() ? options.find("direction") : options.end();
  const long direction = options.is_object() && found != options.end()
                             ? H5VideoPlaySetting::directionFromObject(*found)
                             : 2;
  player()->requestFullScreen(direction);
}

void NXWXVideoComponent::exitFullScreen(Ref<WXMethodCall>) {
  if (player() != nullptr) player()->exitFullScreenForjs();
}

void NXWXVideoComponent::hideStatusBar(Ref<WXMethodCall>) {
  if (videoContext_ != nullptr) videoContext_->hideStatusBar();
}

void NXWXVideoComponent::showStatusBar(Ref<WXMethodCall>) {
  if (videoContext_ != nullptr) videoContext_->showStatusBar();
}
