#pragma once

#include <map>
#include <nlohmann/json.hpp>
#include <string>

#include "host/WXComponent.h"

class UIView;
class WXSDKInstance;

// The components and modules of one native-rendered page, by ref and by name: made by class
// name (WXSDKEngine), driven through their life cycle (see WXComponent), and reached by the
// page's method calls. Components without a parent sit in the root view, which fills the
// page's window. When the children of a map's callout slot (a "cover-view" whose attribute
// "slot" is "callout") are added, removed or given new attributes, "ZVMapCustomCalloutUpdate"
// is posted with the slot's children (an NSArray) as its object. Main thread only. Each call
// answers an empty text, or what was wrong.
class WXComponentManager {
 public:
  using Json = nlohmann::ordered_json;

  WXComponentManager(const Ref<WXSDKInstance>& instance, Ref<UIView> rootView);

  // {"type", "ref", "attrs"?, "style"?, "events"?, "parent"?, "index"?}: a new component.
  std::string createComponent(const Json& element);
  // Any of {"attrs": {}, "style": {}, "addEvent": NAME, "removeEvent": NAME}.
  std::string updateComponent(const std::string& ref, const Json& changes);
  // The component and everything inside it.
  std::string removeComponent(const std::string& ref);
  // An exported method of a component; a synchronous one's value is sent once it returns.
  std::string callComponentMethod(const std::string& ref, const std::string& method,
                                  const Json& arguments);
  // An exported method of a module, the module made on the page's first call to it.
  std::string callModuleMethod(const std::string& name, const std::string& method,
                               const Json& arguments);

  Ref<WXComponent> componentForRef(const std::string& ref) const;
  const Ref<UIView>& rootView() const { return rootView_; }

 private:
  std::string callMethod(const Ref<NSObject>& target, Json identity, const std::string& method,
                         const Json& arguments);
  void forget(const Ref<WXComponent>& component);
  static void calloutSlotChanged(const Ref<WXComponent>& slot);

  WeakRef<WXSDKInstance> instance_;
  Ref<UIView> rootView_;
  std::map<std::string, Ref<WXComponent>> components_;
  std::map<std::string, Ref<NSObject>> modules_;
};

// The notification of a map's callout slot whose children changed.
extern const char* const ZVMapCustomCalloutUpdateNotification;
