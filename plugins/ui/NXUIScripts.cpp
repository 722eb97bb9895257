// The window plugin's script evaluation into other windows and its window measurements.
#include <condition_variable>
#include <mutex>

#include "host/MVRAppContext.h"
#include "host/MVRCore.h"
#include "host/MVRPluginResult.h"
#include "host/MVRStrings.h"
#include "host/NXPluginParamHelper.h"
#include "platform/foundation/NSThread.h"
#include "platform/foundation/RunLoopClock.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIDevice.h"
#include "platform/uikit/UIDeviceSettings.h"
#include "platform/uikit/UIImageSnapshot.h"
#include "platform/uikit/UIScreen.h"
#include "plugins/ui/NXUI.h"

namespace {
using Json = NXUI::Json;

// The longest a page's synchronous script call holds its thread. Past it JSWindow_Sync_evalJSSync
// answers undefined, and the evaluation may still finish later.
constexpr double kEvalJSSyncSeconds = 20;
// A pad's and an old system's status bar, when the device gives no insets.
constexpr double kStatusBarHeight = 20;

// What the waiting thread and the evaluation's completion share: either may outlive the other.
struct SyncSlot {
  // Guards done and value: the completion holds it while it writes and notifies, the waiter while
  // it tests done and copies the value.
  std::mutex lock;
  std::condition_variable wake;
  // Set after a failed evaluation as well, so an error ends the wait at once and leaves value
  // empty.
  bool done = false;
  std::optional<Json> value;
};

bool isPortrait(long orientation) {
  return orientation == UIInterfaceOrientationPortrait ||
         orientation == UIInterfaceOrientationPortraitUpsideDown;
}

// Not the opposite of isPortrait: an orientation outside these four values fails both tests, and
// safeAreaInsets relies on that.
bool isLandscape(long orientation) {
  return orientation == UIInterfaceOrientationLandscapeLeft ||
         orientation == UIInterfaceOrientationLandscapeRight;
}

// Picks the insets the device itself imposes. In portrait, system 13 with window insets of top 44
// and bottom 34 gives those insets; with a bottom of 0 it gives top 20 and zeros instead.
UIEdgeInsets deviceInsets(const NXUI::SafeAreaQuery& query) {
  const UIEdgeInsets& w = query.windowInsets;
  // A bottom inset above zero decides whether the window's insets are used at all. A window
  // reporting top 20 and bottom 0 is handled like one on an old system.
  const bool modern = query.systemMajorVersion >= 11 && w.bottom > 0;
  const bool padUnderStatusBar = query.pad && query.appendsStatusBar;
  if (isPortrait(query.orientation)) return modern ? w : UIEdgeInsets{kStatusBarHeight, 0, 0, 0};
  // In landscape the top inset is dropped, unless a pad's calling page adds the status bar height
  // itself: top 24 and bottom 20 become top 0 and bottom 20.
  if (modern) return padUnderStatusBar ? w : UIEdgeInsets{0, w.left, w.bottom, w.right};
  return padUnderStatusBar ? UIEdgeInsets{kStatusBarHeight, 0, 0, 0} : UIEdgeInsets{};
}

// Puts both sets into one flat record: plain names for how far the web view reaches past the safe
// area, "device" names for the device's own insets.
Json insetsJson(const UIEdgeInsets& window, const UIEdgeInsets& device) {
  // Goes through float and back, so a value carries single precision into the JSON: 0.1 goes out
  // as about 0.10000000149.
  const auto single = [](double value) { return static_cast<double>(static_cast<float>(value)); };
  return Json{{"top", single(window.top)},
              {"left", single(window.left)},
              {"bottom", single(window.bottom)},
              {"right", single(window.right)},
              {"deviceTop", single(device.top)},
              {"deviceLeft", single(device.left)},
              {"deviceBottom", single(device.bottom)},
              {"deviceRight", single(device.right)}};
}
}  // namespace

// Measures how far the web view sticks out of the safe area on each side. Take a screen 800 high
// with device insets top 44 and bottom 34, so a safe height of 722. A web view from 0 to 800
// shifts to -44 and 756, which gives top 44 and bottom 34. One from 44 to 766 shifts to 0 and 722
// and gives zeros.
NXUI::Json NXUI::safeAreaInsets(const SafeAreaQuery& query) {
  // An orientation that is neither portrait nor landscape answers eight zeros, with no device
  // insets either.
  if (!isPortrait(query.orientation) && !isLandscape(query.orientation)) return insetsJson({}, {});
  const UIEdgeInsets d = deviceInsets(query);
  const double safeWidth = query.screen.width - d.left - d.right;
  const double safeHeight = query.screen.height - d.top - d.bottom;
  // Moves the origin to the safe area's top left corner, so that a negative coordinate below is
  // exactly the overlap on that side.
  const CGRect r = CGRectOffset(query.webViewInWindow, -d.left, -d.top);
  UIEdgeInsets window;
  window.top = r.origin.y < 0 ? -r.origin.y : 0;
  window.left = r.origin.x < 0 ? -r.origin.x : 0;
  const double bottomEdge = r.origin.y + r.size.height;
  const double rightEdge = r.origin.x + r.size.width;
  // Overlap is not capped at the device's inset: a web view that runs 10 points past the screen's
  // bottom edge reports 10 more than the device does.
  window.bottom = bottomEdge > safeHeight ? bottomEdge - safeHeight : 0;
  window.right = rightEdge > safeWidth ? rightEdge - safeWidth : 0;
  return insetsJson(window, d);
}

// Numbers keep their kind: integer codes as 64-bit integers, "c" and "B" as booleans, "d"
// and "f" as doubles; a code the host does not know reads as a boolean.
std::string NXUI::typedAnswer(const Json& value, std::string_view objCType) {
  // Strings, arrays and objects ignore the type code; it matters for numbers and booleans only.
  if (value.is_string()) return resultWithString(value.get<std::string>());
  if (value.is_array()) return resultWithArray(value);
  if (value.is_object()) return resultWithJSON(value);
  if (!value.is_number() && !value.is_boolean()) return resultWithNull();
  // Without a code the JSON form supplies one: true gives "B", 3.5 gives "d" and 3 gives "q".
  if (objCType.empty()) {
    objCType = value.is_boolean() ? "B" : value.is_number_float() ? "d" : "q";
  }
  static constexpr std::string_view kIntegers[] = {"i", "s", "l", "q", "I", "S", "L", "Q"};
  for (std::string_view code : kIntegers) {
    if (objCType != code) continue;
    // Unsigned values go out untouched, since the signed conversion below would turn those above
    // the signed 64-bit maximum negative.
    if (value.is_number_unsigned()) return resultWithJSON(value);
    // A fraction under an integer code is cut towards zero, so 3.9 with "i" answers 3.
    return resultWithJSON(Json(value.is_number_float()
                                   ? static_cast<std::int64_t>(value.get<double>())
                                   : value.get<std::int64_t>()));
  }
  if (objCType == "d" || objCType == "f") return resultWithDouble(value.get<double>());
  // Reached by "c", "B" and codes not listed above; a number counts as true unless it is zero.
  return resultWithBool(value.is_boolean() ? value.get<bool>() : value.get<double>() != 0);
}

// Starts the script and returns: no completion is passed, so the page learns neither the result
// nor an error.
void NXUI::JSWindow_evalJS(const Json& params) {
  if (!params.is_array() || params.size() < 2) return;
  auto frame = windowOf(params);
  const Json& script = at(at(params, 1), 0);
  if (frame == nullptr || script.is_null()) return;
  // A script that is not a string runs as its JSON text, so the number 42 is evaluated as the
  // source "42".
  frame->evaluateJavaScript_completionHandler(
      script.is_string() ? script.get<std::string>() : script.dump(), nullptr);
}

// The completion writes only into the shared slot, so one that comes after the wait gave up
// touches nothing the waiter has let go of.
NXUI::Answer NXUI::JSWindow_Sync_evalJSSync(const Json& params) {
  auto window = appWindow();
  const Json& id = at(params, 0);
  const Json& script = at(at(params, 1), 0);
  if (window == nullptr || !id.is_string() || !script.is_string()) return resultWithNull();
  auto frame = window->getFrameByID(id.get<std::string>());
  // The evaluation is queued for the main thread, so a call made on that thread answers null at
  // once instead of waiting for work it would itself hold up.
  if (frame == nullptr || frame->kind() == 4 || NSThread::isMainThread()) return resultWithNull();
  auto slot = std::make_shared<SyncSlot>();
  // The queued block holds the window weakly, so one that runs after the wait has ended does not
  // prolong the window's life.
  WeakRef<MVRCoreAppFrame> weak = frame;
  // The script is copied into the block because params belongs to the caller, which may have
  // returned before the block runs.
  MVRCore::runInMainThread([weak, slot, script = script.get<std::string>()] {
    auto complete = [slot](const std::optional<Json>& value,
                           const std::optional<std::string>& error) {
      std::lock_guard guard(slot->lock);
      if (!error) slot->value = value;
      slot->done = true;
      slot->wake.notify_all();
    };
    if (auto target = weak.lock())
      return target->evaluateJavaScript_completionHandler(script, complete);
    complete(std::nullopt, std::string("the window is gone"));
  });
  // The lock is taken only after the work is queued. A completion that finished before this point
  // is not missed, because the wait tests done and does not depend on catching the notification.
  std::unique_lock lock(slot->lock);
  RunLoopClock::waitUntil(slot->wake, lock, RunLoopClock::now() + kEvalJSSyncSeconds,
                          [&slot] { return slot->done; });
  // Copied while the lock is held, since after a timeout the completion can still write into the
  // slot.
  const std::optional<Json> value = slot->value;
  lock.unlock();
  // A timeout, an evaluation error and a null result all answer undefined, while the refusals
  // above answer null.
  if (!value || value->is_null()) return resultWithUndefined();
  if (value->is_number() || value->is_boolean()) return resultWithJSON(*value);
  return typedAnswer(*value);
}

// Collects the readings for safeAreaInsets, which does the arithmetic from the query alone.
NXUI::Answer NXUI::JSWindow_Sync_getSafeAreaInsets(const Json& params) {
  auto window = appWindow();
  Ref<MVRCoreAppFrame> frame;
  if (window != nullptr && at(params, 0).is_string())
    frame = window->getFrameByID(at(params, 0).get<std::string>());
  auto core = MVRCore::Instance();
  core->updateSafeArea();
  SafeAreaQuery query;
  query.orientation = core->statusBarOrientation();
  query.windowInsets = core->windowSafeAreaInsets();
  query.systemMajorVersion = UIDeviceSettings::current().majorSystemVersion();
  query.pad = UIDevice::currentDevice()->userInterfaceIdiom() == UIUserInterfaceIdiomPad;
  // The status bar choice comes from the page that makes the call, which need not be the window
  // being measured.
  auto calling = JSFrameContext();
  query.appendsStatusBar = calling != nullptr && calling->isTitleNViewAppendStatusbarHeight();
  query.screen = UIScreen::mainScreen()->bounds().size;
  // Without a matching window the query keeps its default rectangle, and the device's insets are
  // still answered.
  if (frame != nullptr) {
    const auto& webview = frame->webEngine()->webview();
    // A null destination view means window coordinates, which safeAreaInsets needs to compare the
    // rectangle with the screen's size.
    query.webViewInWindow = frame->convertRect_toView(webview->frame(), nullptr);
  }
  return resultWithJSON(safeAreaInsets(query));
}

// Full screen is judged by the hidden status bar alone; without an application object the answer
// is false.
NXUI::Answer NXUI::JSWindow_Sync_isFullScreen(const Json&) {
  auto application = UIApplication::sharedApplication();
  return resultWithBool(application != nullptr && application->isStatusBarHidden());
}

// Resolves the window a page means. A name that is found wins, and an empty or missing name means
// the calling window. A name that is not found does not fall back to the caller but to the first
// window of kind 0.
Ref<MVRCoreAppFrame> NXUI::nativePageTarget(const Json& name) const {
  auto window = appWindow();
  if (window == nullptr) return nullptr;
  if (name.is_string() && !name.get<std::string>().empty()) {
    if (auto named = window->getFrameByName(name.get<std::string>())) return named;
  } else if (auto calling = JSFrameContext()) {
    return calling;
  }
  for (const auto& frame : window->allFrames()) {
    if (frame->kind() == 0) return frame;
  }
  return nullptr;
}

// The page's answer keeps its kind; a number's code follows its JSON form.
NXUI::Answer NXUI::JSWindow_Sync___callNativeModuleSync(const Json& params) {
  if (!params.is_array() || params.size() < 2) return resultWithNull();
  const Json& values = at(params, 1);
  // The values are ordered as data first, then the target's name.
  auto target = nativePageTarget(at(values, 1));
  if (target == nullptr || !target->weexInstanceId().is_string()) return resultWithNull();
  auto calling = JSFrameContext();
  const std::string instanceId = target->weexInstanceId().get<std::string>();
  // The sender's view name travels along as originId, and is empty when there is no calling
  // window.
  const Json payload{{"targetId", instanceId},
                     {"data", at(values, 0)},
                     {"originId", calling != nullptr ? calling->viewName() : ""}};
  const auto answer = MVRCore::callNativeModuleSyncWithPayload_inWeexInstance(payload, instanceId);
  return answer ? typedAnswer(*answer) : resultWithNull();
}

// Finds its target by the same rules as the synchronous call above, but sends no answer and does
// nothing when no target is found.
void NXUI::JSWindow_postMessageToOrvoNView(const Json& params) {
  if (!params.is_array() || params.size() < 2) return;
  const Json& values = at(params, 1);
  if (auto target = nativePageTarget(at(values, 1)))
    target->fireWeexMessage_fromAppFrame(at(values, 0), JSFrameContext());
}

// Takes a picture of the web view and calls it rendered unless the chosen region is pure white. A
// page that has finished drawing but shows only white there therefore reports false.
void NXUI::JSWindow_checkRenderedContent(const Json& params) {
  const Json& values = at(params, 1);
  const Json& callback = at(values, 1);
  const std::string callbackId = callback.is_string() ? callback.get<std::string>() : "";
  static const Json kRegions{{g_mvr_string_top, UIImageSnapshot::top},
                             {g_mvr_string_bottom, UIImageSnapshot::bottom},
                             {g_mvr_string_center, UIImageSnapshot::center}};
  // The whole picture is the default for a type that is absent from the map.
  const long region = NXPluginParamHelper::getEnumValue_inMap_defautValue(
      field(at(values, 2), g_mvr_string_type), kRegions, UIImageSnapshot::whole);
  auto window = appWindow();
  const Json& id = at(values, 0);
  auto frame =
      window != nullptr && id.is_string() ? window->getFrameByID(id.get<std::string>()) : nullptr;
  // A window that is not found goes to the error callback with code -99, so the page hears back in
  // this case too.
  if (frame == nullptr) return toErrorCallback_withCode(callbackId, -99);
  const auto& webview = frame->webEngine()->webview();
  auto snapshot = UIImageSnapshot::screenshot_clipRect(webview, webview->frame());
  const bool white = UIImageSnapshot::checkImageIsPureWhite_option(snapshot, region);
  toCallback_withReslut(callbackId, MVRPluginResult::resultWithStatus(MVRCommandStatus::OK,
                                                                      Json{{"rendered", !white}})
                                        ->toJSONString());
}

// Answers with the window's frame, whose left and top are relative to the view that holds it.
// Without a window no callback is sent, unlike in checkRenderedContent.
void NXUI::JSWindow_getMetrics(const Json& params) {
  auto frame = windowOf(params);
  if (frame == nullptr) return;
  const CGRect rect = frame->frame();
  const Json& callback = at(at(params, 1), 0);
  toCallback_withReslut(
      callback.is_string() ? callback.get<std::string>() : "",
      MVRPluginResult::resultWithStatus(MVRCommandStatus::OK, Json{{"left", rect.origin.x},
                                                                   {"top", rect.origin.y},
                                                                   {"width", rect.size.width},
                                                                   {"height", rect.size.height}})
          ->toJSONString());
}
