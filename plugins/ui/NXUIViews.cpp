// The window plugin's views: views a page creates by type, native views and child windows put
// into windows, taken out, found and listed.
#include "host/MVRAppContext.h"
#include "host/MVRStrings.h"
#include "host/NXNativeView.h"
#include "platform/objc/MessageSend.h"
#include "plugins/ui/NXUI.h"

namespace {
using Json = NXUI::Json;

// Returns a reference, either into the given JSON or to one shared empty string, so a caller may
// keep it only as long as that JSON lives. The type test comes first because get_ref throws on a
// mismatch.
const std::string& text(const Json& value) {
  static const std::string none;
  return value.is_string() ? value.get_ref<const std::string&>() : none;
}

bool hasValues(const Json& params) {
  return params.is_array() && params.size() >= 2;
}

// Lets the page see null, not an empty string, for a name or id that was not set.
Json textOrNull(const std::string& value) {
  return value.empty() ? Json() : Json(value);
}

// Putting a view into a window that it holds (or into itself) would make a loop of views.
bool holds(const Ref<UIView>& view, const Ref<MVRCoreAppFrame>& window) {
  return view == window || window->isDescendantOfView(view);
}
}  // namespace

// Only the classes the application lists for the "UI" feature can be made: the page's type
// string is a key into that list, never a class name of its own.
std::string NXUI::getViewInstance(const std::string& type) const {
  auto context = appContext();
  // An empty answer means the type is not available, and JSWindow_createView then makes nothing.
  if (type.empty() || context == nullptr) return "";
  return text(field(context->getPuginExtend("UI"), type));
}

// Null covers both an unknown id and a stored object that is not a view. Using find keeps a lookup
// from adding an entry.
Ref<UIView> NXUI::createdView(const std::string& viewID) const {
  auto found = state_.windowAppendView.find(viewID);
  return found == state_.windowAppendView.end() ? nullptr
                                                : std::dynamic_pointer_cast<UIView>(found->second);
}

// Makes a view and files it under its id without showing it; JSWindow_append puts it into a window
// later. The values are type, id, options and callback id, in that order.
void NXUI::JSWindow_createView(const Json& params) {
  if (!hasValues(params)) return;
  const Json& values = at(params, 1);
  const std::string& type = text(at(values, 0));
  const std::string& viewID = text(at(values, 1));
  // A lasting null value, so that options can be a reference even when the page passed no object.
  static const Json none;
  const Json& options = at(values, 2).is_object() ? at(values, 2) : none;
  const std::string className = getViewInstance(type);
  Class cls = className.empty() ? nullptr : NSClassFromString(className);
  if (cls == nullptr) return;
  // An instance of a listed class that is not an MVRNView is dropped here, before anything is
  // filed.
  auto view = std::dynamic_pointer_cast<MVRNView>(class_createInstance(cls));
  if (view == nullptr) return;
  // class_createInstance only allocates, so the initializer has to run before the setters below.
  view->initWithOptions(options);
  view->setJSContext(self());
  if (options.is_object()) view->setViewName(text(field(options, g_mvr_string_id)));
  view->setViewUUID(viewID);
  view->setJsCallbackId(text(at(values, 3)));
  // The identity is the page's own type string, not the class name, and findViewById hands it
  // back.
  view->setIdentity(type);
  // A second view with the same id replaces the first in the table.
  state_.windowAppendView[viewID] = view;
}

void NXUI::JSWindow_append(const Json& params) {
  auto window = appWindow();
  if (!hasValues(params) || window == nullptr) return;
  const Json& values = at(params, 1);
  const std::string& childID = text(at(values, 1));
  // For a group the child id and the window id go straight to the host window, and the checks
  // below are skipped.
  if (text(at(values, 0)) == "WebviewGroup") {
    window->appendWebviewGroup_toWebview(childID, text(at(params, 0)));
    return;
  }
  auto parent = windowOf(params);
  // Views made by createView come before windows when both have the same id.
  Ref<UIView> child = createdView(childID);
  if (child == nullptr) child = window->getFrameByIDWithOutClosing(childID);
  if (parent == nullptr || child == nullptr || holds(child, parent)) return;
  // A child that already sits somewhere moves only if it is a window with no parent recorded. A
  // created view that is in place, or a window that is already a child, stays where it is.
  if (child->superview() != nullptr) {
    auto frame = std::dynamic_pointer_cast<MVRCoreAppFrame>(child);
    if (frame == nullptr || !frame->parent().empty()) return;
    window->removeFrameFromParent(frame);
  }
  parent->appendNView_forKey(child, childID);
  // The superview shows whether the child was really taken in; only then is a new layout needed.
  if (child->superview() != nullptr) parent->setNeedsLayout();
}

// Shared by both remove calls. It leaves the table of created views alone, so a view taken out can
// still be found by its id and appended again.
void NXUI::removeSubNView(const Json& params, const Json& viewID) {
  auto frame = windowOf(params);
  if (frame == nullptr || !viewID.is_string()) return;
  if (frame->removedNViewById(viewID.get<std::string>())) frame->layoutApplyOptions();
}

void NXUI::JSWindow_remove(const Json& params) {
  removeSubNView(params, at(at(params, 1), 0));
}

// The id is the second value here, as in appendNativeView, where the feature name comes first.
void NXUI::JSWindow_removeNativeView(const Json& params) {
  removeSubNView(params, at(at(params, 1), 1));
}

Ref<UIView> NXUI::pluginNativeView(const std::string& feature, const std::string& nativeID) const {
  auto window = appWindow();
  if (window == nullptr || feature.empty()) return nullptr;
  Ref<NXPlugin> owner;
  // The walk has no early stop, so the null test keeps the first plugin whose name matches.
  window->forEachPlugin([&](const Ref<NXPlugin>& plugin) {
    if (owner == nullptr && plugin->name() == feature) owner = plugin;
  });
  SEL lookup = sel_registerName("__getNativeViewById:");
  // A plugin need not offer the lookup, and sending it a selector it does not implement would
  // raise an error.
  if (owner == nullptr || !owner->respondsToSelector(lookup)) return nullptr;
  return std::dynamic_pointer_cast<UIView>(objc_msgSend<Ref<NSObject>>(owner, lookup, nativeID));
}

void NXUI::JSWindow_appendNativeView(const Json& params) {
  auto window = appWindow();
  auto frame = windowOf(params);
  if (!hasValues(params) || window == nullptr || frame == nullptr) return;
  const Json& values = at(params, 1);
  const std::string& nativeID = text(at(values, 1));
  if (nativeID.empty()) return;
  // The window's own record is asked first, the named plugin only when that finds nothing.
  Ref<UIView> view = window->getNativeViewById(nativeID);
  if (view == nullptr) view = pluginNativeView(text(at(values, 0)), nativeID);
  if (view == nullptr || holds(view, frame)) return;
  // Unlike JSWindow_append, this takes the view out of whatever holds it, so a native view can
  // move from one window to another.
  view->removeFromSuperview();
  frame->appendNView_forKey(view, nativeID);
  if (view->superview() != nullptr) frame->setNeedsLayout();
}

// Does nothing for a window with no recorded parent, or whose parent can no longer be found.
void NXUI::JSWindow_removeFromParent(const Json& params) {
  auto frame = windowOf(params);
  auto window = appWindow();
  if (frame == nullptr || window == nullptr || frame->parent().empty()) return;
  if (auto parent = window->getFrameByIDWithOutClosing(frame->parent()))
    parent->removedNView(frame);
}

// The record goes out through this plugin's own answer builder: a view whose script context
// is gone, or a window (which has none), still answers.
NXUI::Answer NXUI::JSWindow_findViewById(const Json& params) {
  if (!hasValues(params)) return std::nullopt;
  const std::string& viewID = text(at(at(params, 1), 0));
  // Created views are searched before windows, the same order as in JSWindow_append.
  if (auto view = std::dynamic_pointer_cast<MVRNView>(createdView(viewID))) {
    return resultWithJSON(Json{{"identity", textOrNull(view->identity())},
                               {"uuid", textOrNull(view->viewUUID())},
                               {"option", view->options()}});
  }
  auto window = appWindow();
  auto frame = window == nullptr ? nullptr : window->getFrameByIDWithOutClosing(viewID);
  if (frame == nullptr) return std::nullopt;
  // A window has no type string, so its identity is null, which tells it apart from a created view
  // with a type.
  return resultWithJSON(
      Json{{"identity", nullptr}, {"uuid", frame->frameID()}, {"option", frame->options()}});
}

void NXUI::JSWindow_updateSubNViews(const Json& params) {
  const Json& list = at(at(params, 1), 0);
  auto frame = windowOf(params);
  if (frame != nullptr && list.is_array()) frame->updateSubNViews(list);
}

// Lists only the native views among the window's children and skips other kinds. A missing window
// gives an empty array, not null.
NXUI::Answer NXUI::JSWindow_Sync_getSubNViews(const Json& params) {
  Json list = Json::array();
  if (auto frame = windowOf(params)) {
    for (const auto& view : frame->allSubNViews()) {
      auto native = std::dynamic_pointer_cast<NXNativeView>(view);
      if (native == nullptr) continue;
      list.push_back({{"uuid", native->viewUUID()},
                      {"id", textOrNull(native->viewName())},
                      {g_mvr_string_extras, Json::object()}});
    }
  }
  return resultWithArray(list);
}
