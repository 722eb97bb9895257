// The window plugin's style options, title bar, pull-to-refresh and stream options.
#include "host/H5WebviewStyleDiff.h"
#include "host/MVRAppContext.h"
#include "host/MVRPluginResult.h"
#include "host/MVRStrings.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "plugins/ui/NXUI.h"

namespace {
using Json = NXUI::Json;

// Asks only whether a key is present: a key set to null counts, and styles that are not an object
// hold none.
bool holdsAny(const Json& styles, std::initializer_list<const char*> keys) {
  for (const char* key : keys) {
    if (styles.is_object() && styles.contains(key)) return true;
  }
  return false;
}

// JSON text a script can hold inside a function body: controls and the two line separators
// escaped (the writer already escapes controls; the separators end script lines).
std::string scriptSafeJSON(const Json& value) {
  // Invalid UTF-8 is replaced instead of making the writer throw. Other characters are left as raw
  // UTF-8, so the line separators still appear as three bytes each and are handled below.
  std::string text = value.dump(-1, ' ', false, Json::error_handler_t::replace);
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text.compare(i, 3, "\xE2\x80\xA8") == 0 || text.compare(i, 3, "\xE2\x80\xA9") == 0) {
      out += text[i + 2] == '\xA8' ? "\\u2028" : "\\u2029";
      // With the loop's own step this passes over all three bytes.
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}
}  // namespace

// Applies the styles first, then lays the window out: through its parent when it has one,
// otherwise against the application window's container.
void NXUI::JSWindow_setOption(const Json& params) {
  auto frame = windowOf(params);
  if (frame == nullptr) return;
  const Json& styles = at(at(params, 1), 0);
  bool layoutChanged = false;
  if (styles.is_object()) {
    // The difference has to be taken before setOptions, which is given the very styles being
    // compared; afterwards there would be no old options left to compare with.
    layoutChanged = H5WebviewStyleDiff::diffWithOldSytles_withNewStyle(styles, frame->options())
                        ->hasLayoutChange();
    frame->setOptions(styles);
  }
  auto window = appWindow();
  if (window == nullptr) return;
  if (auto parent = frame->parent().empty() ? nullptr : window->getFrameByID(frame->parent())) {
    // The replace argument is true only if the call names position or dock, whatever their values.
    parent->setNViewSuperView_replace(frame,
                                      holdsAny(styles, {g_mvr_string_position, g_mvr_string_dock}));
    // The parent lays its children out again only for a real difference, so repeating the same
    // styles does not cause it.
    if (layoutChanged) parent->layoutChildren();
    return;
  }
  // Here the mere presence of one of these keys is enough, even if its value is unchanged.
  if (holdsAny(styles, {g_mvr_string_background, g_mvr_string_bottom, g_mvr_string_height,
                        g_mvr_string_left, g_mvr_string_margin, g_mvr_string_opacity,
                        g_mvr_string_right, g_mvr_string_top, g_mvr_string_width})) {
    frame->NWindowShowSetOptionAnimationDestLayoutRect(window->containerView()->bounds());
  }
}

NXUI::Answer NXUI::JSWindow_Sync_getOption(const Json& params) {
  auto frame = windowOf(params);
  if (frame == nullptr) return std::nullopt;
  // The answer is script source, a function called on the spot that returns the options. That is
  // why the JSON must also be free of raw line separators.
  return "(function(){return " + scriptSafeJSON(frame->bulidJSOption()) + ";})();";
}

void NXUI::JSWindow_setSoftinputTemporary(const Json& params) {
  auto frame = windowOf(params);
  const Json& options = at(at(params, 1), 0);
  if (frame != nullptr && options.is_object()) frame->setSoftinputTemporary(options);
}

void NXUI::JSWindow_setBounce(const Json& params) {
  if (auto frame = windowOf(params)) {
    const Json& style = at(at(params, 1), 0);
    // A style that is not an object still reaches the frame, as null; setSoftinputTemporary
    // ignores such a call instead.
    frame->setBounce(style.is_object() ? style : Json());
  }
}

void NXUI::JSWindow_resetBounce(const Json& params) {
  if (auto frame = windowOf(params)) frame->resetBounce();
}

void NXUI::JSWindow_setCssText(const Json& params) {
  auto frame = windowOf(params);
  const Json& css = at(at(params, 1), 0);
  // A missing or mistyped value leaves the frame's current text alone; the file setters below keep
  // to the same rule.
  if (frame != nullptr && css.is_string()) frame->setCssText(css.get<std::string>());
}

void NXUI::JSWindow_setCssFile(const Json& params) {
  auto frame = windowOf(params);
  const Json& path = at(at(params, 1), 0);
  if (frame != nullptr && path.is_string()) frame->setCssFile(path.get<std::string>());
}

void NXUI::JSWindow_appendPreloadJsFile(const Json& params) {
  auto frame = windowOf(params);
  const Json& path = at(at(params, 1), 0);
  if (frame != nullptr && path.is_string()) frame->appendPreloadJsFile(path.get<std::string>());
}

void NXUI::JSWindow_setPreloadJsFile(const Json& params) {
  auto frame = windowOf(params);
  const Json& path = at(at(params, 1), 0);
  if (frame != nullptr && path.is_string()) frame->setPreloadJsFile(path.get<std::string>());
}

NXUI::Answer NXUI::JSWindow_Sync_getTitleNViewSearchInputText(const Json& params) {
  auto frame = windowOf(params);
  if (frame == nullptr) return std::nullopt;
  return resultWithString(frame->getTitleNViewSearchInputText(params));
}

// The values are the options and an optional callback id. The options are applied in either case.
void NXUI::JSWindow_setPullToRefresh(const Json& params) {
  auto frame = windowOf(params);
  if (frame == nullptr) return;
  const Json& values = at(params, 1);
  const Json& options = at(values, 0);
  const Json& callbackId = at(values, 1);
  // A call without a callback id changes the options only, and an id given earlier goes on being
  // called.
  if (callbackId.is_string()) {
    // As the table is made together with the observer, its being an object shows that the observer
    // is already there. Adding one per call would repeat each callback.
    if (!state_.refeshCBTrack.is_object()) {
      state_.refeshCBTrack = Json::object();
      WeakRef<NXUI> weak = std::static_pointer_cast<NXUI>(shared_from_this());
      state_.observers.push_back(NSNotificationCenter::defaultCenter().addObserverForName(
          MVRCoreAppFrameRefreshTableHeaderEndNotificationKey, nullptr,
          [weak](const Ref<NSNotification>& notification) {
            if (auto ui = weak.lock()) ui->JSWindowRefreshEnd(notification);
          }));
    }
    // The new id takes the place of the window's former one. It is wrapped in an array because
    // JSWindowRefreshEnd walks a list.
    state_.refeshCBTrack[frame->frameID()] = Json::array({callbackId});
  }
  frame->setPullToRefresh(options.is_object() ? options : Json());
}

// Only this application's own windows.
void NXUI::JSWindowRefreshEnd(const Ref<NSNotification>& notification) {
  auto frame = std::dynamic_pointer_cast<MVRCoreAppFrame>(notification->object());
  if (frame == nullptr || frame->appContext() != appContext()) return;
  const Json& list = field(state_.refeshCBTrack, frame->frameID());
  // A window without an entry gives no array, so the loop ends at once. The entries can be read as
  // strings because only string ids are stored.
  for (std::size_t i = 0; list.is_array() && i < list.size(); ++i) {
    auto result = MVRPluginResult::resultWithStatus(MVRCommandStatus::OK, nullptr);
    // Each later pull calls the same id, so the page must keep it. Listeners of the pullToRefresh
    // event hear the same notification by their own path.
    result->setKeepCallback(true);
    toCallback_withReslut(list[i].get<std::string>(), result->toJSONString());
  }
}

void NXUI::JSWindow_beginPullToRefresh(const Json& params) {
  if (auto frame = windowOf(params)) frame->beginPullToRefresh();
}

void NXUI::JSWindow_endPullToRefresh(const Json& params) {
  if (auto frame = windowOf(params)) frame->endPullToRefresh();
}

// Stream applications only; a call without options clears them.
void NXUI::setStreamOptions(const Json& params, bool favorite) {
  auto context = appContext();
  auto window = appWindow();
  // The window is looked up directly by the id in the first parameter, not through windowOf.
  const Json& id = at(params, 0);
  if (!params.is_array() || params.empty() || context == nullptr || !context->isStreamApp() ||
      window == nullptr || !id.is_string())
    return;
  auto frame = window->getFrameByID(id.get<std::string>());
  if (frame == nullptr) return;
  const Json& options = at(at(params, 1), 0);
  // Null stands for cleared options, and streamOptions answers null for them.
  Json stored = options.is_object() ? options : Json();
  // The flag picks one of two separate stores on the frame; streamOptions must read with the same
  // meaning of the flag.
  if (favorite) {
    frame->setMFavoriteOptions(std::move(stored));
  } else {
    frame->setMShareOptions(std::move(stored));
  }
}

// Failures are answered with a null result, not with an absent answer as in
// JSWindow_Sync_getOption. The page cannot tell an unknown window from options that were never
// set.
NXUI::Answer NXUI::streamOptions(const Json& params, bool favorite) const {
  auto context = appContext();
  auto window = appWindow();
  const Json& id = at(params, 0);
  if (context == nullptr || !context->isStreamApp() || window == nullptr || !id.is_string())
    return resultWithNull();
  auto frame = window->getFrameByID(id.get<std::string>());
  if (frame == nullptr) return resultWithNull();
  const Json& options = favorite ? frame->mFavoriteOptions() : frame->mShareOptions();
  return options.is_object() ? resultWithJSON(options) : resultWithNull();
}

void NXUI::JSWindow_setFavoriteOptions(const Json& params) {
  setStreamOptions(params, true);
}

void NXUI::JSWindow_setShareOptions(const Json& params) {
  setStreamOptions(params, false);
}

NXUI::Answer NXUI::JSWindow_getFavoriteOptions(const Json& params) {
  return streamOptions(params, true);
}

NXUI::Answer NXUI::JSWindow_getShareOptions(const Json& params) {
  return streamOptions(params, false);
}

NXUI::Answer NXUI::JSWindow_Sync_needTouchEvent(const Json& params) {
  // The answer is false whether or not the window was found; the call matters for its effect on
  // the frame.
  if (auto frame = windowOf(params)) frame->needTouchEvent();
  return resultWithBool(false);
}
