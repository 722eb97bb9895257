// The window plugin's display methods: show, hide, close, visibility and the ends of
// transitions and drags.
#include <cstdlib>

#include "host/MVRAppContext.h"
#include "host/MVRCoreAnimation.h"
#include "host/MVRStrings.h"
#include "host/NXPluginParamHelper.h"
#include "platform/objc/MessageSend.h"
#include "plugins/ui/NXUI.h"

namespace {
constexpr double kDefaultShowSeconds = 0.3;
constexpr long kBelongsElsewhere = 4;
constexpr long kBelongsOutside = 0;

const std::string& text(const NXUI::Json& value) {
  static const std::string none;
  return value.is_string() ? value.get_ref<const std::string&>() : none;
}

// Pages give milliseconds; the host takes seconds, computed in single precision.
double secondsFromMilliseconds(double milliseconds) {
  return static_cast<float>(milliseconds) / 1000.0f;
}

// A numeric text's value as the platform reads it: its leading number, else 0.
double leadingNumber(const std::string& value) {
  return std::strtof(value.c_str(), nullptr);
}

struct ShowValues {
  std::string type;
  double seconds = kDefaultShowSeconds;
  std::string assignName;
  std::string callbackId;
};

ShowValues showValues(const NXUI::Json& values, double frameSeconds) {
  ShowValues show;
  if (!values.is_array()) return show;
  show.type = text(NXUI::at(values, 0));
  const NXUI::Json& duration = NXUI::at(values, 1);
  if (duration.is_number()) {
    show.seconds = secondsFromMilliseconds(duration.get<double>());
  } else if (duration.is_string()) {
    show.seconds = secondsFromMilliseconds(leadingNumber(duration.get<std::string>()));
  } else {
    show.seconds = frameSeconds;
  }
  show.assignName = text(NXUI::at(values, 2));
  if (values.size() >= 4) show.callbackId = text(NXUI::at(values, 3));
  return show;
}
}  // namespace

void NXUI::showCallbackDone(const std::string& callbackId) const {
  if (callbackId.empty()) return;
  toCallback_withReslut(
      callbackId, MVRPluginResult::resultWithStatus(MVRCommandStatus::OK, nullptr)->toJSONString());
}

void NXUI::JSWindow_show(const Json& params) {
  auto frame = windowOf(params);
  auto window = appWindow();
  if (frame == nullptr || window == nullptr || frame->belongTo() == kBelongsElsewhere) return;
  if (frame->superview() != nullptr && frame->belongTo() == kBelongsOutside)
    frame->removeFromSuperview();
  const ShowValues show = showValues(at(params, 1), frame->duration());
  auto assign = show.assignName.empty() ? nullptr : window->getFrameByName(show.assignName);
  bool animated = true;
  if (frame->superview() != nullptr) {
    frame->removeFromSuperview();
    if (!frame->isHidden()) {
      animated = false;
      window->showFrame(frame);
      if (!window->delayShowFrame(frame)) showCallbackDone(show.callbackId);
    }
  }
  if (animated) {
    frame->setHidden(false);
    MVRCoreAnimation::Instance()->trackDelegate(self());
    window
        ->showFrame_withAnitype_withDuration_withAssignFrame_withBehindFrame_withDelegate_withContext(
            frame, show.type, show.seconds, assign, nullptr, self(),
            show.callbackId.empty() ? Json() : Json(show.callbackId));
  }
  frame->setNeedsDisplay();
}

void NXUI::JSWindow_showBehind(const Json& params) {
  auto frame = windowOf(params);
  auto window = appWindow();
  if (frame == nullptr || window == nullptr) return;
  if (frame->superview() != nullptr) window->removeFrameFromParent(frame);
  auto behind = window->getFrameByIDWithOutClosing(text(at(at(params, 1), 1)));
  window
      ->showFrame_withAnitype_withDuration_withAssignFrame_withBehindFrame_withDelegate_withContext(
          frame, g_mvr_string_none, 0, nullptr, behind, nullptr, nullptr);
}

void NXUI::hideOrClose(const Json& params, bool close) {
  if (!params.is_array() || params.size() != 2) return;
  auto frame = windowOf(params);
  auto window = appWindow();
  if (frame == nullptr || window == nullptr || frame->belongTo() == kBelongsElsewhere) return;
  const Json& values = at(params, 1);
  double seconds = frame->duration();
  const std::string& type = text(at(values, 0));
  if (at(values, 1).is_number()) seconds = secondsFromMilliseconds(at(values, 1).get<double>());
  if (!close) return window->hideFrame_withAnitype_withDuration(frame, type, seconds);
  frame->setPreventLayout(true);
  if (auto engine = frame->webEngine()) {
    SEL prevent = sel_registerName("setPreventLayout:");
    if (engine->respondsToSelector(prevent)) objc_msgSend<void>(engine, prevent, true);
  }
  window->closeFrame_withAnitype_withDuration(frame, type, seconds);
}

void NXUI::JSWindow_hide(const Json& params) {
  hideOrClose(params, false);
}

void NXUI::JSWindow_close(const Json& params) {
  hideOrClose(params, true);
}

void NXUI::JSWindow_setVisible(const Json& params) {
  auto window = appWindow();
  if (window == nullptr) return;
  window->setFrame_visiable(windowOf(params),
                            NXPluginParamHelper::getBoolValue_defalut(at(at(params, 1), 0), false));
}

NXUI::Answer NXUI::JSWindow_Sync_isVisible(const Json& params) {
  if (!at(params, 0).is_string()) return resultWithNull();
  auto frame = windowOf(params);
  const bool visible = frame != nullptr && frame->superview() != nullptr &&
                       frame->belongTo() != kBelongsOutside && !frame->isHidden();
  return resultWithBool(visible);
}

void NXUI::JSWindow_setContentVisible(const Json& params) {
  auto frame = windowOf(params);
  if (frame == nullptr || frame->webEngine() == nullptr) return;
  auto content = std::dynamic_pointer_cast<UIView>(frame->webEngine()->webview());
  if (content != nullptr)
    content->setHidden(!NXPluginParamHelper::getBoolValue_defalut(at(at(params, 1), 0), false));
}

void NXUI::animationDidEnd_finished_context(const Ref<NSObject>&, bool, const Json& context) {
  showCallbackDone(text(context));
}

void NXUI::webViewAnimationDidEnd_viewUUID_finished_context(const std::string& webviewId,
                                                            const std::string& viewUUID, bool,
                                                            const Json& context) {
  const std::string& callbackId = text(context);
  if (callbackId.empty()) return;
  toSucessCallback_withJSON_keepCallback(
      callbackId,
      Json{{g_mvr_string_id, webviewId}, {g_mvr_string_target, {{g_mvr_string_uuid, viewUUID}}}},
      true);
}

void NXUI::drag_view_doAction(const Ref<NSObject>& view, long action) {
  auto window = appWindow();
  if (auto frame = std::dynamic_pointer_cast<MVRCoreAppFrame>(view)) {
    if (window == nullptr) return;
    if (action == 2) {
      frame->setHidden(false);
      frame->removeFromSuperview();
      window->showFrame(frame);
    } else if (action == 3) {
      window->hideFrame_withAnitype_withDuration(frame, "", 0);
    } else if (action == 4) {
      window->closeFrame_withAnitype_withDuration(frame, "", 0);
    }
    return;
  }
  SEL forward = sel_registerName("drag_view:doAction:");
  if (view != nullptr && view->respondsToSelector(forward))
    objc_msgSend<void>(view, forward, view, action);
}
