/*
 * Keeps the table that turns a page's ids into native maps and markers, and routes the page's
 * calls through it. createObject fills objects_, later calls look the id up there, and execMethod
 * or a closing frame takes entries out. The two create methods make nothing here, so maps and
 * overlays come from overrides. Answers that are scripts go back through the asyncWriteJavascript
 * pair.
 */
#include "plugins/location/pagemap/NXMapPlugin.h"

#include "host/MVRAppContext.h"
#include "host/MVRAppWindow.h"
#include "host/MVRCoreAppFrame.h"
#include "plugins/location/pagemap/NXMapMarker.h"
#include "plugins/location/pagemap/NXMapView.h"

namespace {
// Gives null JSON when args is not an array or is too short, so callers test the type of the
// result and need no length check. The element is copied.
nlohmann::ordered_json at(const nlohmann::ordered_json& args, std::size_t index) {
  return args.is_array() && index < args.size() ? args[index] : nlohmann::ordered_json();
}
}  // namespace

OBJC_IMPLEMENT(NXMapPlugin) {
  builder.action<&NXMapPlugin::createObject>("createObject:")
      .action<&NXMapPlugin::updateObject>("updateObject:")
      .action<&NXMapPlugin::getMapById>("getMapById:")
      .action<&NXMapPlugin::execMethod>("execMethod:")
      .action<&NXMapPlugin::setStyles>("setStyles:");
}

NXMapPlugin::~NXMapPlugin() {
  // close() takes each map off its delegate and its parent view. The ids it returns are not
  // needed, because the table goes too.
  for (const auto& [uuid, object] : objects_) {
    if (auto map = std::dynamic_pointer_cast<NXMapView>(object)) map->close();
  }
}

void NXMapPlugin::createObject(Ref<NXMethod> method) {
  const Json& args = method->arguments();
  if (!at(args, 0).is_string() || !at(args, 1).is_string()) return;
  const std::string uuid = at(args, 0), type = at(args, 1);
  // An id already in use is left alone: a new entry would drop the table's hold on an object that
  // may still be on screen.
  if (objects_.count(uuid) != 0) return;
  Ref<NSObject> object;
  if (type == "mapview") {
    auto map = createMapViewWithArgs(at(args, 2));
    auto frame = JSFrameContext();
    if (map == nullptr || frame == nullptr) return;
    // Bridge and ids are set before the view is appended. webviewId later decides which maps go
    // when a frame closes.
    map->setJsBridge(std::static_pointer_cast<NXMapPlugin>(self()));
    map->setUUID(uuid);
    map->setViewUUID(uuid);
    map->setWebviewId(frame->frameID());
    if (at(args, 3).is_string()) map->setViewName(at(args, 3));
    map->addEvtCallbackId(frame->frameID());
    // A named map is not put into the creating frame here; it waits in the table, where getMapById
    // finds it by that name.
    if (map->viewName().empty()) frame->appendNView_forKey(map, uuid);
    object = map;
  } else {
    object =
        createOverlayWithUUID_withType_args_inWebview(uuid, type, at(args, 2), method->htmlID());
  }
  // A null result adds no entry, so the id stays free for another try.
  if (object != nullptr) objects_[uuid] = object;
}

void NXMapPlugin::updateObject(Ref<NXMethod> method) {
  const Json& args = method->arguments();
  if (!at(args, 0).is_string()) return;
  if (auto marker = std::dynamic_pointer_cast<NXMapMarker>(__getNativeViewById(at(args, 0))))
    marker->updateObject(at(args, 1));
}

std::string NXMapPlugin::getMapById(Ref<NXMethod> method) {
  const Json name = at(method->arguments(), 0);
  Ref<NXMapView> found;
  for (const auto& [uuid, object] : objects_) {
    auto map = std::dynamic_pointer_cast<NXMapView>(object);
    // Case is ignored, so "Main" finds "main". If two maps share a name, the one with the smaller
    // uuid wins, since std::map is walked in key order.
    if (map != nullptr && name.is_string() &&
        strcasecmp(map->viewName().c_str(), name.get_ref<const std::string&>().c_str()) == 0) {
      found = map;
      break;
    }
  }
  Json options = Json::object();
  if (found != nullptr) {
    // Asking for a map also registers this frame for its events.
    if (auto frame = JSFrameContext()) found->addEvtCallbackId(frame->frameID());
    if (found->options().is_object()) options = found->options();
  }
  // Written last into the copied options, so the live zoom replaces the one given at creation. An
  // unknown name answers with an empty uuid and zoom 0.
  options["zoom"] = found != nullptr ? found->zoomLevel() : 0;
  return resultWithJSON({{"uuid", found != nullptr ? found->UUID() : ""}, {"options", options}});
}

void NXMapPlugin::execMethod(Ref<NXMethod> method) {
  const Json& args = method->arguments();
  if (at(args, 0) != "map" || !at(args, 1).is_array()) return;
  const Json call = at(args, 1);
  if (!at(call, 0).is_string()) return;
  if (at(call, 0) != "close") return NXMapView::openSysMap(at(call, 1));
  if (!at(call, 1).is_string()) return;
  auto map = std::dynamic_pointer_cast<NXMapView>(__getNativeViewById(at(call, 1)));
  if (map == nullptr) return;
  // Only the map's own entry is erased below. Its markers and shapes are detached by close() but
  // keep their ids, so they can be added to another map.
  if (auto frame = JSFrameContext()) frame->removedNView(map);
  map->close();
  objects_.erase(at(call, 1).get<std::string>());
}

void NXMapPlugin::setStyles(Ref<NXMethod> method) {
  const Json& args = method->arguments();
  if (!at(args, 0).is_string()) return;
  if (auto map = std::dynamic_pointer_cast<NXMapView>(__getNativeViewById(at(args, 0))))
    map->setStyles(at(args, 1));
}

Ref<NXMapView> NXMapPlugin::createMapViewWithArgs(const Json&) {
  return nullptr;
}

Ref<NSObject> NXMapPlugin::createOverlayWithUUID_withType_args_inWebview(const std::string&,
                                                                         const std::string&,
                                                                         const Json&,
                                                                         const std::string&) {
  return nullptr;
}

Ref<NSObject> NXMapPlugin::__getNativeViewById(const std::string& uuid) const {
  auto found = objects_.find(uuid);
  return found == objects_.end() ? nullptr : found->second;
}

MVRJSOperable* NXMapPlugin::nativeObjectForUUID(const std::string& uuid) {
  // The raw pointer owns nothing: it is good only while the entry in objects_ or another Ref holds
  // the object. An unknown id gives null.
  return dynamic_cast<MVRJSOperable*>(__getNativeViewById(uuid).get());
}

void NXMapPlugin::insertGisOverlay_withKey(const Ref<NSObject>& object, const std::string& key) {
  // Unlike createObject, this replaces an entry already under the key.
  if (object != nullptr && !key.empty()) objects_[key] = object;
}

void NXMapPlugin::asyncWriteJavascript(const std::string& script) const {
  if (auto frame = JSFrameContext()) frame->evaluateJavaScript_completionHandler(script, nullptr);
}

void NXMapPlugin::asyncWriteJavascript_inWebview(const std::string& script,
                                                 const std::string& webview) const {
  auto context = appContext();
  if (context == nullptr || context->appWindow() == nullptr) return;
  // Only frames of this application that are open: a page cannot name another's.
  if (auto frame = context->appWindow()->getFrameByID(webview))
    frame->evaluateJavaScript_completionHandler(script, nullptr);
}

void NXMapPlugin::closeMap(const Ref<NXMapView>& map, std::vector<std::string>& removed) {
  if (auto frame = JSFrameContext()) frame->removedNView(map);
  // Ids are gathered, not erased, because onAppFrameWillClose calls this while walking objects_,
  // and an erase there would invalidate its iterator.
  for (auto& uuid : map->close()) removed.push_back(std::move(uuid));
  removed.push_back(map->UUID());
}

void NXMapPlugin::onAppFrameWillClose(const Ref<MVRCoreAppFrame>& frame) {
  NXPlugin::onAppFrameWillClose(frame);
  if (frame == nullptr) return;
  std::vector<std::string> removed;
  for (const auto& [uuid, object] : objects_) {
    auto map = std::dynamic_pointer_cast<NXMapView>(object);
    if (map != nullptr && map->webviewId() == frame->frameID()) closeMap(map, removed);
  }
  // Markers the frame made that sit on no map have no one left to place them.
  for (const auto& [uuid, object] : objects_) {
    auto marker = std::dynamic_pointer_cast<NXMapMarker>(object);
    // This pass follows the closing of the maps, so markers just taken off them count as unplaced
    // too. An id can then be listed twice; the second erase finds nothing. A marker sitting on
    // another frame's map stays.
    if (marker != nullptr && marker->createWebviewId() == frame->frameID() &&
        marker->belongMapview() == nullptr)
      removed.push_back(uuid);
  }
  for (const auto& uuid : removed) objects_.erase(uuid);
}
