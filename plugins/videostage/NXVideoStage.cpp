/*
 * Lets a page drive one native video player. Opening builds the player, makes this object its
 * delegate and adds it to the root view; later calls are matched by selector name and passed to
 * that player. What the player reports comes back through the delegate methods into report(),
 * which wraps it and answers on the callback id stored by the latest open.
 */
#include "plugins/videostage/NXVideoStage.h"

#include <algorithm>
#include <cmath>

#include "host/KJPathUtil.h"
#include "host/NXPluginParamHelper.h"
#include "platform/objc/ClassBuilder.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIViewController.h"
#include "platform/uikit/UIWindow.h"

OBJC_IMPLEMENT(NXVideoStage) {
  builder.action<&NXVideoStage::open>("open:").action<&NXVideoStage::call>("call:");
}

namespace {
constexpr double kAspect = 9.0 / 16.0;
}  // namespace

void NXVideoStage::open(Ref<NXMethod> method) {
  if (method == nullptr) return;
  const std::string callbackId = NXPluginParamHelper::getStringValue(method->getArgumentAtIndex(0));
  Json options = method->getArgumentAtIndex(1);
  // Anything but an object becomes an empty one, so the key lookups below and the settings work on
  // an object.
  if (!options.is_object()) options = Json::object();
  const Ref<UIWindow> window = UIApplication::sharedApplication()->keyWindow();
  const Ref<UIViewController> root = window == nullptr ? nullptr : window->rootViewController();
  if (root == nullptr) return toErrorCallback_withCode(callbackId, -1);
  // The old player goes before callbackId_ changes, so a report made while it is destroyed can't
  // reach the new page callback.
  if (player_ != nullptr) player_->destroy();
  callbackId_ = callbackId;
  // A page path is turned into a system path before the settings are built; a missing src or one
  // that isn't a string is left alone.
  if (options.contains("src") && options["src"].is_string()) {
    options["src"] = KJPathUtil::h5Path2SysPath_basePath_context(options["src"].get<std::string>(),
                                                                 "", appContext());
  }
  const Ref<UIView> screen = root->view();
  const double width = screen->bounds().size.width;
  // Full width at 16:9 below the top inset: a width of 320 gives a height of 180.
  const CGRect frame{{0, screen->safeAreaInsets().top}, {width, width * kAspect}};
  player_ = objc_new<H5VideoPlayView>();
  // Set before the player is initialised, so reports made during its set-up already have a
  // receiver.
  player_->setDelegate(self());
  player_->initWithFrame_withSetting_withStyles(
      frame, H5VideoPlaySetting::settingWithOptions(options), Json::object());
  screen->addSubview(player_);
  player_->layoutIfNeeded();
  player_->onLayout_();
}

void NXVideoStage::call(Ref<NXMethod> method) {
  if (method == nullptr) return;
  const std::string selector = NXPluginParamHelper::getStringValue(method->getArgumentAtIndex(0));
  const Json argument = method->getArgumentAtIndex(1);
  // Reads the argument as a float for the selectors that take a number. NaN and infinity become 0,
  // and the clamp keeps the conversion within float's range: 1e300 becomes 1e9.
  const auto seconds = [&] {
    const double value = NXPluginParamHelper::getFloatValue_defalut(argument, 0);
    return std::isfinite(value) ? static_cast<float>(std::clamp(value, -1e9, 1e9)) : 0.0F;
  };
  if (player_ == nullptr) return report("error", {{"code", -2}});
  if (selector == "play") {
    player_->play();
  } else if (selector == "pause") {
    player_->pause();
  } else if (selector == "stop") {
    player_->stop();
  } else if (selector == "seek:") {
    player_->seek(seconds());
  } else if (selector == "playbackReate:") {
    player_->playbackReate(seconds());
  } else if (selector == "sendDanmaku:") {
    player_->sendDanmaku(argument);
  } else if (selector == "clearDanmaku") {
    player_->clearDanmaku();
  } else if (selector == "showBar") {
    player_->showBar();
  } else {
    report("error", {{"code", -2}});
  }
}

void NXVideoStage::playerView_playerError(H5VideoPlayView&, const Ref<NSError>& error) {
  // Without an error object the event still goes out, with an empty detail.
  report("error", error == nullptr
                      ? Json::object()
                      : Json{{"code", error->code()}, {"message", error->localizedDescription()}});
}

void NXVideoStage::playerView_timeUpdate_total(H5VideoPlayView&, float current, float total) {
  report("timeupdate", {{"currentTime", current}, {"duration", total}});
}

void NXVideoStage::report(const std::string& type, const Json& detail) {
  if (callbackId_.empty()) return;
  // Keeping the callback lets one id carry the whole stream of events; answering without it would
  // end the stream at the first.
  toSucessCallback_withJSON_keepCallback(callbackId_, Json{{"type", type}, {"detail", detail}},
                                         true);
}
