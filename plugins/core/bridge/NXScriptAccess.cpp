/*
 * Decides by registration flag or settings list which classes scripts reach. Classes and instances
 * both end in reachesClass, while method filters a single selector and does not check the class
 * itself.
 */
#include "plugins/core/bridge/NXScriptAccess.h"

bool NXScriptAccess::reachesClass(Class cls) const {
  if (cls == nullptr) return false;
  // A metaclass is swapped for the class of the same name, so the flag and the settings are tested
  // on the class proper.
  if (cls->isMetaClass()) cls = NSClassFromString(cls->name());
  return cls != nullptr && (cls->isScriptVisible() || namedInSettings(cls->name()));
}

bool NXScriptAccess::reachesObject(id object) const {
  if (object == nullptr) return false;
  if (auto* cls = dynamic_cast<Class>(object)) return reachesClass(cls);
  return reachesClass(object->isa());
}

Method NXScriptAccess::method(Class cls, SEL sel) {
  Method found = class_getInstanceMethod(cls, sel);
  return isScriptVisible(found) ? found : nullptr;
}

bool NXScriptAccess::namedInSettings(const std::string& name) const {
  if (settings_ == nullptr || !settings_->is_object()) return false;
  auto names = settings_->find("scriptClasses");
  if (names == settings_->end() || !names->is_array()) return false;
  for (const Json& each : *names) {
    if (each.is_string() && each.get_ref<const std::string&>() == name) return true;
  }
  return false;
}
