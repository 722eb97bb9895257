/*
 * Carries out a page's commands on its native components and modules: create, update, remove and
 * call. Each command returns an empty string on success or the reason it was refused.
 * `components_` maps a ref to its live component and `modules_` a name to its one module object;
 * the tree itself lives in the components, so creation and removal must keep map and tree in step.
 * Method calls to both kinds of target end in callMethod, which checks the export list and the
 * signature before sending anything.
 */
#include "host/WXComponentManager.h"

#include "host/WXMethodCall.h"
#include "host/WXModuleProtocol.h"
#include "host/WXSDKEngine.h"
#include "host/WXSDKInstance.h"
#include "platform/foundation/NSArray.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/objc/MessageSend.h"
#include "platform/uikit/UIView.h"

namespace {
using Json = nlohmann::ordered_json;

const Json& member(const Json& object, const char* key) {
  // One lasting null serves every missing member, so the returned reference stays valid and
  // callers need only test its type.
  static const Json none;
  auto found = object.is_object() ? object.find(key) : object.end();
  return object.is_object() && found != object.end() ? *found : none;
}
}  // namespace

const char* const ZVMapCustomCalloutUpdateNotification = "ZVMapCustomCalloutUpdate";

void WXComponentManager::calloutSlotChanged(const Ref<WXComponent>& slot) {
  // Callers pass whatever parent they have, null included; all but a "cover-view" whose slot is
  // "callout" is filtered out here.
  if (slot == nullptr || slot->type() != "cover-view" ||
      member(slot->attributes(), "slot") != "callout") {
    return;
  }
  // Carries the complete current list of children, not the change, so the notice has to be posted
  // after the tree was altered. An emptied slot posts an empty list.
  std::vector<Ref<NSObject>> children(slot->subcomponents().begin(), slot->subcomponents().end());
  NSNotificationCenter::defaultCenter().postNotificationName(
      ZVMapCustomCalloutUpdateNotification, NSArray::arrayWithObjects(std::move(children)));
}

WXComponentManager::WXComponentManager(const Ref<WXSDKInstance>& instance, Ref<UIView> rootView)
    : instance_(instance), rootView_(std::move(rootView)) {}

Ref<WXComponent> WXComponentManager::componentForRef(const std::string& ref) const {
  auto found = components_.find(ref);
  return found == components_.end() ? nullptr : found->second;
}

std::string WXComponentManager::createComponent(const Json& element) {
  const Json& type = member(element, "type");
  const Json& ref = member(element, "ref");
  // All the checks come before the component is attached or recorded, so a refused element leaves
  // neither view nor map entry behind.
  if (!type.is_string() || !ref.is_string()) return "an element has a type and a ref";
  if (components_.count(ref) != 0) return "ref \"" + ref.get<std::string>() + "\" is taken";
  const Json& parentRef = member(element, "parent");
  Ref<WXComponent> parent;
  // A missing parent and an explicit null both mean the root view. Any other value has to name a
  // live component, so a number is refused even if a ref with the same digits exists.
  if (!parentRef.is_null()) {
    parent = parentRef.is_string() ? componentForRef(parentRef.get<std::string>()) : nullptr;
    if (parent == nullptr) return "no parent " + parentRef.dump();
  }
  auto component = std::dynamic_pointer_cast<WXComponent>(
      class_createInstance(WXSDKEngine::componentClass(type.get<std::string>())));
  if (component == nullptr) return "no component for \"" + type.get<std::string>() + "\"";
  component->initWithRef_type_styles_attributes_events_weexInstance(
      ref.get<std::string>(), type.get<std::string>(), member(element, "style"),
      member(element, "attrs"), member(element, "events"), instance_.lock());
  // Asking for the view creates it, so that viewDidLoad finds it in place.
  component->view();
  component->viewDidLoad();
  // Calculated after viewDidLoad, so a default size that the component sets there or in loadView
  // already counts.
  component->view()->setFrame(component->calculatedFrame());
  const Json& index = member(element, "index");
  // A missing index becomes -1, which a parent's insertSubview_atIndex takes as "last". The root
  // branch works out that end position itself, since it inserts into a plain view.
  const long at = index.is_number_integer() ? index.get<long>() : -1;
  if (parent != nullptr) {
    parent->insertSubview_atIndex(component, at);
  } else {
    rootView_->insertSubview_atIndex(component->view(),
                                     at < 0 ? static_cast<long>(rootView_->subviews().size()) : at);
  }
  // Recorded only now: componentForRef finds the component during layoutDidFinish, but not yet
  // during viewDidLoad.
  components_[ref.get<std::string>()] = component;
  component->layoutDidFinish();
  calloutSlotChanged(parent);
  return "";
}

std::string WXComponentManager::updateComponent(const std::string& ref, const Json& changes) {
  auto component = componentForRef(ref);
  if (component == nullptr) return "no ref \"" + ref + "\"";
  if (const Json& attrs = member(changes, "attrs"); attrs.is_object()) {
    // Merged first, so that inside updateAttributes the component sees its full new attributes
    // while the argument names only the changed ones.
    component->mergeAttributes(attrs);
    component->updateAttributes(attrs);
    // The parent is passed because it is the slot: a callout whose child changed has to be
    // announced again.
    calloutSlotChanged(component->supercomponent());
  }
  if (const Json& style = member(changes, "style"); style.is_object()) {
    component->mergeStyles(style);
    component->layout();
  }
  if (const Json& name = member(changes, "addEvent"); name.is_string()) {
    // The set is updated before the hook, so an event fired from within addEvent already passes
    // the listensTo test.
    component->setListens(name.get<std::string>(), true);
    component->addEvent(name.get<std::string>());
  }
  // Handled after "addEvent", so a change that gives the same name in both ends with the event not
  // listened to.
  if (const Json& name = member(changes, "removeEvent"); name.is_string()) {
    component->setListens(name.get<std::string>(), false);
    component->removeEvent(name.get<std::string>());
  }
  return "";
}

void WXComponentManager::forget(const Ref<WXComponent>& component) {
  // Descendants leave the map too; otherwise their refs would stay taken and still reach
  // components whose tree is gone.
  for (const auto& child : component->subcomponents()) forget(child);
  components_.erase(component->ref());
}

std::string WXComponentManager::removeComponent(const std::string& ref) {
  auto component = componentForRef(ref);
  if (component == nullptr) return "no ref \"" + ref + "\"";
  // Read now because removeFromSuperview clears it, and the callout notice below still needs it.
  auto parent = component->supercomponent();
  // Safe for the component in hand, as the local reference above keeps it alive after the map and
  // the parent let go of it.
  forget(component);
  component->removeFromSuperview();
  component->viewDidUnload();
  calloutSlotChanged(parent);
  return "";
}

std::string WXComponentManager::callComponentMethod(const std::string& ref,
                                                    const std::string& method,
                                                    const Json& arguments) {
  auto component = componentForRef(ref);
  if (component == nullptr) return "no ref \"" + ref + "\"";
  // The identity tells the page who answers: instance and ref for a component, instance and module
  // name for a module.
  return callMethod(component, Json{{"instance", component->instanceID()}, {"ref", ref}}, method,
                    arguments);
}

std::string WXComponentManager::callModuleMethod(const std::string& name, const std::string& method,
                                                 const Json& arguments) {
  auto instance = instance_.lock();
  // Creates an empty entry for a new name, which is filled on the first call. Later calls reach
  // the same object, so a module keeps its state between them.
  auto& module = modules_[name];
  if (module == nullptr) {
    Class cls = WXSDKEngine::moduleClass(name);
    module = cls != nullptr ? class_createInstance(cls) : nullptr;
  }
  if (module == nullptr) {
    // Takes the empty entry out again, so unknown names from a page do not pile up in the map.
    modules_.erase(name);
    return "no module \"" + name + "\"";
  }
  return callMethod(
      module,
      Json{{"instance", instance != nullptr ? instance->instanceId() : ""}, {"module", name}},
      method, arguments);
}

// Only what the class exports, and only in the host's one form, is ever called.
std::string WXComponentManager::callMethod(const Ref<NSObject>& target, Json identity,
                                           const std::string& method, const Json& arguments) {
  const auto exports = WXModuleProtocol::exportedMethods(target->isa());
  auto found = exports.find(method);
  if (found == exports.end()) return "no exported method \"" + method + "\"";
  // An exported name may still point to a selector that the class does not implement, hence the
  // null test that follows.
  Method implementation = target->isa()->lookUp(found->second.selector);
  // The send below assumes a method that returns nothing and takes one WXMethodCall. Any other
  // signature would be called with the wrong arguments, so the registered types must match
  // exactly.
  if (implementation == nullptr ||
      implementation->types != objc_methodTypes<void, Ref<WXMethodCall>>()) {
    return "method \"" + method + "\" does not take a call";
  }
  auto call = WXMethodCall::make(std::move(identity), method, arguments);
  objc_msgSend<void>(target, found->second.selector, call);
  if (found->second.sync) call->answerValue();
  return "";
}
