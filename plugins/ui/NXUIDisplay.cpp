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
// Applies only when a show call has no list of values at all; with a list that lacks a duration,
// the window's own duration is used.
constexpr double kDefaultShowSeconds = 0.3;
// Show, hide and close leave a window with this belongTo value untouched.
constexpr long kBelongsElsewhere = 4;
// A window with this value counts as not visible even when it has a superview, and show detaches
// it first.
constexpr long kBelongsOutside = 0;

const std::string& text(const NXUI::Json& value) {
  static const std::string none;
  return value.is_string() ? value.get_ref<const std::string&>() : none;
}

// Pages give milliseconds; the host takes seconds, computed in single precision.
double secondsFromMilliseconds(double milliseconds) {
  // Single precision leaves a trace in the result: 300 gives about 0.300000012, not exactly 0.3,
  // so compare durations with a tolerance.
  return static_cast<float>(milliseconds) / 1000.0f;
}

// A numeric text's value as the platform reads it: its leading number, else 0.
double leadingNumber(const std::string& value) {
  // For example "250ms" gives 250, and "fast" or an empty text gives 0.
  return std::strtof(value.c_str(), nullptr);
}

struct ShowValues {
  std::string type;
  double seconds = kDefaultShowSeconds;
  std::string assignName;
  std::string callbackId;
  NXUI::Json extras;
};

// Reads [type, duration, assign name, callback id, extras]. The number 500 and the text "500" both
// give 0.5 seconds; null or another kind gives the window's own duration. A text without a leading
// number gives 0, not that duration.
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
  show.extras = NXUI::at(values, 4);
  return show;
}
}  // namespace

// A native view named by the extras' "capture" {"__uuid__"}, found through the live module of
// the feature "NativeObj" (by native id, then by script id), when there is one.
Ref<UIView> NXUI::captureView(const Json& extras) const {
  const std::string& id = text(field(field(extras, "capture"), "__uuid__"));
  auto window = appWindow();
  if (id.empty() || window == nullptr) return nullptr;
  Ref<NXPlugin> finder;
  // The walk has no early stop, so the null test keeps the first match.
  window->forEachPlugin([&finder](const Ref<NXPlugin>& plugin) {
    if (finder == nullptr && plugin->name() == "NativeObj") finder = plugin;
  });
  if (finder == nullptr) return nullptr;
  for (const char* lookup : {"__getNativeViewById:", "__getNativeViewByJSId:"}) {
    SEL sel = sel_registerName(lookup);
    // The module is reached by selector name only, so each lookup is tried just when the module
    // has it. A result that is no UIView counts as not found and lets the next lookup run.
    if (!finder->respondsToSelector(sel)) continue;
    if (auto view = std::dynamic_pointer_cast<UIView>(objc_msgSend<Ref<NSObject>>(finder, sel, id)))
      return view;
  }
  return nullptr;
}

// The capture view leaves the views the module tracks and travels with the window.
void NXUI::attachCaptureView(const Ref<MVRCoreAppFrame>& frame, const Json& extras,
                             bool unhide) const {
  auto view = captureView(extras);
  if (view == nullptr) return;
  SEL untrack = sel_registerName("removeFormUIStrack");
  if (view->respondsToSelector(untrack)) objc_msgSend<void>(view, untrack);
  // Untracking comes first because it may take the view out of its old parent. If the view still
  // has one, it stays there and is not attached to the window.
  if (view->superview() != nullptr) return;
  frame->appendFllowNView(view);
  if (unhide) view->setHidden(false);
}

// An empty id means that the page asked for no callback.
void NXUI::showCallbackDone(const std::string& callbackId) const {
  if (callbackId.empty()) return;
  toCallback_withReslut(
      callbackId, MVRPluginResult::resultWithStatus(MVRCommandStatus::OK, nullptr)->toJSONString());
}

// There are two paths. A window that is already on display is put back without animation and the
// callback is answered at once; any other window is unhidden and animated, and the callback waits
// for animationDidEnd_finished_context.
void NXUI::JSWindow_show(const Json& params) {
  auto frame = windowOf(params);
  auto window = appWindow();
  if (frame == nullptr || window == nullptr || frame->belongTo() == kBelongsElsewhere) return;
  // Detaching it here makes the superview test below fail, so such a window takes the animated
  // path as if it were shown for the first time.
  if (frame->superview() != nullptr && frame->belongTo() == kBelongsOutside)
    frame->removeFromSuperview();
  const ShowValues show = showValues(at(params, 1), frame->duration());
  attachCaptureView(frame, show.extras, true);
  auto assign = show.assignName.empty() ? nullptr : window->getFrameByName(show.assignName);
  bool animated = true;
  if (frame->superview() != nullptr) {
    frame->removeFromSuperview();
    // A window that was attached but hidden has just been detached too, yet it keeps animated true
    // and comes in with the animation.
    if (!frame->isHidden()) {
      animated = false;
      window->showFrame(frame);
      // When delayShowFrame answers true, the window is not up yet, so no callback is sent from
      // here.
      if (!window->delayShowFrame(frame)) showCallbackDone(show.callbackId);
    }
  }
  if (animated) {
    frame->setHidden(false);
    // Tracking must come before the animation starts, and the destructor undoes it. The callback
    // id travels as the animation's context, which the end hook reads back; a null context ends
    // without a callback.
    MVRCoreAnimation::Instance()->trackDelegate(self());
    window
        ->showFrame_withAnitype_withDuration_withAssignFrame_withBehindFrame_withDelegate_withContext(
            frame, show.type, show.seconds, assign, nullptr, self(),
            show.callbackId.empty() ? Json() : Json(show.callbackId));
  }
  frame->setNeedsDisplay();
}

// The window to go behind is named by the second value. There is no delegate and no context, so
// the page gets no callback, and the duration is 0.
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

// Needs exactly two parameter entries, unlike the other methods. A duration counts only when it is
// a number: the text "500", which show accepts, leaves the window's own duration in force here.
void NXUI::hideOrClose(const Json& params, bool close) {
  if (!params.is_array() || params.size() != 2) return;
  auto frame = windowOf(params);
  auto window = appWindow();
  if (frame == nullptr || window == nullptr || frame->belongTo() == kBelongsElsewhere) return;
  const Json& values = at(params, 1);
  double seconds = frame->duration();
  const std::string& type = text(at(values, 0));
  if (at(values, 1).is_number()) seconds = secondsFromMilliseconds(at(values, 1).get<double>());
  // The capture view keeps its hidden state here, whereas show unhides it.
  attachCaptureView(frame, at(values, 2), false);
  if (!close) return window->hideFrame_withAnitype_withDuration(frame, type, seconds);
  // Layout is blocked on the window, and on its engine when that supports it, before the close
  // starts, so the flags already hold during the transition.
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

// Null means the id was no text, while an unknown or closing window answers false. Being attached
// is not enough: a hidden window, or one with belongTo 0, is also not visible.
NXUI::Answer NXUI::JSWindow_Sync_isVisible(const Json& params) {
  if (!at(params, 0).is_string()) return resultWithNull();
  auto frame = windowOf(params);
  const bool visible = frame != nullptr && frame->superview() != nullptr &&
                       frame->belongTo() != kBelongsOutside && !frame->isHidden();
  return resultWithBool(visible);
}

// Hides only the web view inside the window; the window itself keeps its own state. The flag is
// inverted since UIKit stores hidden, and a missing flag falls back to false, which hides the
// content.
void NXUI::JSWindow_setContentVisible(const Json& params) {
  auto frame = windowOf(params);
  if (frame == nullptr || frame->webEngine() == nullptr) return;
  auto content = std::dynamic_pointer_cast<UIView>(frame->webEngine()->webview());
  if (content != nullptr)
    content->setHidden(!NXPluginParamHelper::getBoolValue_defalut(at(at(params, 1), 0), false));
}

// The callback id stands at position 3, and position 2 is not read. It is passed as the context,
// which the animation-end hooks use to find the page's callback.
void NXUI::JSWindow_startAnimation(const Json& params) {
  auto window = appWindow();
  if (window == nullptr) return;
  const Json& values = at(params, 1);
  const std::string& callbackId = text(at(values, 3));
  MVRCoreAnimation::Instance()->trackDelegate(self());
  window->animationWithWebview_withFollowWebview_withDelegate_withContext(
      at(values, 0), at(values, 1), self(), callbackId.empty() ? Json() : Json(callbackId));
}

void NXUI::JSWindow_drag(const Json& params) {
  auto window = appWindow();
  if (window == nullptr) return;
  const Json& values = at(params, 1);
  window->dragWebview_withOptions_withBindWebview_withJSTriggerWebview_callbackId(
      at(params, 0), at(values, 0), at(values, 1), at(values, 2), at(values, 3));
}

// The finished flag is ignored, so an interrupted animation also answers OK.
void NXUI::animationDidEnd_finished_context(const Ref<NSObject>&, bool, const Json& context) {
  showCallbackDone(text(context));
}

void NXUI::webViewAnimationDidEnd_viewUUID_finished_context(const std::string& webviewId,
                                                            const std::string& viewUUID, bool,
                                                            const Json& context) {
  const std::string& callbackId = text(context);
  if (callbackId.empty()) return;
  // The callback is kept after this answer, so the same id can serve again when another view of
  // the animation ends.
  toSucessCallback_withJSON_keepCallback(
      callbackId,
      Json{{g_mvr_string_id, webviewId}, {g_mvr_string_target, {{g_mvr_string_uuid, viewUUID}}}},
      true);
}

void NXUI::drag_view_doAction(const Ref<NSObject>& view, long action) {
  auto window = appWindow();
  if (auto frame = std::dynamic_pointer_cast<MVRCoreAppFrame>(view)) {
    if (window == nullptr) return;
    // The window is detached before showFrame adds it again, as in JSWindow_show. No step is
    // animated, and other action numbers do nothing.
    if (action == 2) {
      frame->setHidden(false);
      frame->removeFromSuperview();
      window->showFrame(frame);
    } else if (action == 3) {
      window->hideFrame_withAnitype_withDuration(frame, "", 0);
    } else if (action == 4) {
      window->closeFrame_withAnitype_withDuration(frame, "", 0);
    }
    // A window never gets the call forwarded, whatever the action number.
    return;
  }
  SEL forward = sel_registerName("drag_view:doAction:");
  // Forwarding needs no application window, so it still works after the calling window has closed.
  if (view != nullptr && view->respondsToSelector(forward))
    objc_msgSend<void>(view, forward, view, action);
}
