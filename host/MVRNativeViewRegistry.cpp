/*
 * Makes native views by type and keeps them by native id until they are closed. `createView` goes
 * from type to class name to a runtime class, sets the new view up and files it; `show`, `hide`
 * and `layout` act on the view alone and leave the registry as it is. The map holds a strong
 * reference, so a view that is merely hidden stays alive and can be found again.
 */
#include "host/MVRNativeViewRegistry.h"

#include "host/NXNativeView.h"

MVRNativeViewRegistry::MVRNativeViewRegistry() {
  registerViewType("view", "NXNativeView");
}

// Registering a type again replaces its class for views made later; those already made stay as
// they are.
void MVRNativeViewRegistry::registerViewType(const std::string& type,
                                             const std::string& className) {
  classes_[type] = className;
}

Ref<MVRNView> MVRNativeViewRegistry::createView(const std::string& type,
                                                const std::string& nativeID,
                                                const std::string& jsID,
                                                const nlohmann::ordered_json& styles,
                                                const Ref<MVRAppContext>& context) {
  auto named = classes_.find(type);
  // An id in use is refused rather than replaced, so the view filed under it stays reachable.
  if (named == classes_.end() || nativeID.empty() || views_.contains(nativeID)) return nullptr;
  Class cls = NSClassFromString(named->second);
  if (cls == nullptr) return nullptr;
  auto view = std::dynamic_pointer_cast<MVRNView>(class_createInstance(cls));
  if (view == nullptr) return nullptr;
  // A view type reads its own options (a slider its images) from the styles it is made with.
  view->initWithOptions(styles);
  // The ids, type and context are set after `initWithOptions`, so an override of that method
  // cannot rely on them.
  view->setNativeID(nativeID);
  view->setJsID(jsID);
  view->setViewUUID(nativeID);
  view->setViewName(jsID);
  view->setIdentity(type);
  if (auto native = std::dynamic_pointer_cast<NXNativeView>(view)) native->setContext(context);
  views_[nativeID] = view;
  return view;
}

Ref<MVRNView> MVRNativeViewRegistry::viewByID(const std::string& nativeID) const {
  auto found = views_.find(nativeID);
  return found == views_.end() ? nullptr : found->second;
}

// Walks the map in native id order, compared as text: if views "7" and "12" share a script id,
// "12" is found first.
Ref<MVRNView> MVRNativeViewRegistry::viewByJSID(const std::string& jsID) const {
  if (jsID.empty()) return nullptr;
  for (const auto& [id, view] : views_) {
    if (view->jsID() == jsID) return view;
  }
  return nullptr;
}

void MVRNativeViewRegistry::show(const Ref<MVRNView>& view, const Ref<UIView>& container) {
  if (view == nullptr || container == nullptr) return;
  container->addSubview(view);
  view->setHidden(false);
  view->layoutInContainer(container->bounds().size);
}

void MVRNativeViewRegistry::hide(const Ref<MVRNView>& view) {
  if (view != nullptr) view->setHidden(true);
}

void MVRNativeViewRegistry::layout(const Ref<MVRNView>& view) {
  if (view == nullptr) return;
  if (auto container = view->superview()) view->layoutInContainer(container->bounds().size);
}

void MVRNativeViewRegistry::close(const Ref<MVRNView>& view) {
  if (view == nullptr) return;
  view->removeFromSuperview();
  auto found = views_.find(view->nativeID());
  // Erases the entry if it still holds this very view. Closing an old view a second time, after
  // its id was given to a new one, thus leaves the new one filed.
  if (found != views_.end() && found->second == view) views_.erase(found);
}
