/*
 * Keeps the process-wide table of classes and answers runtime queries from it. Registration builds
 * a class together with its metaclass, links the pair into the inheritance chain and stores both;
 * lookups by name then hand out raw pointers into that table. The table is reached under the
 * runtime lock. Method changes go to the class itself and then clear the lookup caches of all
 * registered classes. Most query functions accept null and answer null, false or an empty value,
 * so calls can be chained without checks.
 */
#include "platform/objc/Runtime.h"

#include <map>
#include <mutex>

#include "platform/objc/TypeEncoding.h"

namespace {
// `byName` holds classes only, while `all` also holds metaclasses; both own their entries, which
// keeps the raw Class pointers given out valid.
struct ClassTable {
  std::map<std::string, Ref<ObjcClass>, std::less<>> byName;
  std::vector<Ref<ObjcClass>> all;  // classes and metaclasses, for cache flushes
};

// Callers hold the runtime lock. The table is allocated once and not destroyed, so classes stay
// usable while other statics are torn down at exit.
ClassTable& classes() {
  static auto* table = new ClassTable;
  return *table;
}

Ref<ObjcClass> keep(Ref<ObjcClass> cls) {
  classes().all.push_back(cls);
  return cls;
}
}  // namespace

// The superclass must already be registered, because its metaclass is read here. For a name
// already in the table the superclass and factory passed in are ignored.
Class objc_registerClass(const std::string& name, Class superclass, ObjcClass::Factory factory) {
  std::lock_guard guard(objc_runtimeLock());
  auto existing = classes().byName.find(name);
  if (existing != classes().byName.end()) return existing->second.get();

  auto cls = keep(std::make_shared<ObjcClass>(name, superclass, std::move(factory), false));
  // The root's metaclass inherits from the root class itself, as on the device.
  Class metaSuper = superclass == nullptr ? cls.get() : superclass->metaclass();
  auto meta = keep(std::make_shared<ObjcClass>(name, metaSuper, nullptr, true));
  cls->setMetaclass(meta.get());
  // Climbs the metaclass chain to the root's metaclass, which becomes the isa of the new
  // metaclass. The climb stops where the superclass is no metaclass, which is the root class
  // itself; when the root is being registered, its metaclass ends up pointing at itself.
  Class rootMeta = meta.get();
  while (rootMeta->superclass() != nullptr && rootMeta->superclass()->isMetaClass()) {
    rootMeta = rootMeta->superclass();
  }
  meta->setMetaclass(rootMeta);
  classes().byName.emplace(name, cls);
  return cls.get();
}

Class NSClassFromString(const std::string& name) {
  std::lock_guard guard(objc_runtimeLock());
  auto found = classes().byName.find(name);
  return found == classes().byName.end() ? nullptr : found->second.get();
}

std::string NSStringFromClass(Class cls) {
  return cls == nullptr ? std::string() : cls->name();
}
std::string NSStringFromSelector(SEL sel) {
  return sel == nullptr ? std::string() : std::string(sel->name);
}
SEL NSSelectorFromString(const std::string& name) {
  return sel_registerName(name);
}

// The list comes out in name order, as the map is sorted, and leaves metaclasses out.
std::vector<Class> objc_copyClassList() {
  std::lock_guard guard(objc_runtimeLock());
  std::vector<Class> list;
  for (const auto& [name, cls] : classes().byName) list.push_back(cls.get());
  return list;
}

const char* class_getName(Class cls) {
  return cls == nullptr ? "nil" : cls->name().c_str();
}
Class class_getSuperclass(Class cls) {
  return cls == nullptr ? nullptr : cls->superclass();
}
bool class_isMetaClass(Class cls) {
  return cls != nullptr && cls->isMetaClass();
}

Class objc_getMetaClass(const std::string& name) {
  Class cls = NSClassFromString(name);
  return cls == nullptr ? nullptr : cls->metaclass();
}

Class object_getClass(id object) {
  return object == nullptr ? nullptr : object->isa();
}

std::string object_getClassName(id object) {
  return object == nullptr ? std::string("nil") : object->isa()->name();
}

Method class_getInstanceMethod(Class cls, SEL sel) {
  return cls == nullptr || sel == nullptr ? nullptr : cls->lookUp(sel);
}

// Class methods are the instance methods of the metaclass, so the same lookup serves both.
Method class_getClassMethod(Class cls, SEL sel) {
  return cls == nullptr ? nullptr : class_getInstanceMethod(cls->metaclass(), sel);
}

bool class_respondsToSelector(Class cls, SEL sel) {
  return class_getInstanceMethod(cls, sel);
}

// False for a null argument or when the class refuses the selector. The type text is interned
// first, so the stored pointer does not depend on the caller's buffer.
bool class_addMethod(Class cls, SEL sel, IMP imp, const char* types) {
  if (cls == nullptr || sel == nullptr || imp == nullptr) return false;
  std::lock_guard guard(objc_runtimeLock());
  if (!cls->addMethod(sel, imp, objc_internTypes(types ? types : ""))) return false;
  // Subclasses may have cached the selector as missing or as an inherited method.
  for (const auto& each : classes().all) each->flushCache();
  return true;
}

void class_replaceMethod(Class cls, SEL sel, IMP imp, const char* types) {
  if (cls == nullptr || sel == nullptr || imp == nullptr) return;
  std::lock_guard guard(objc_runtimeLock());
  cls->replaceMethod(sel, imp, objc_internTypes(types ? types : ""));
  // An inherited implementation may be cached in any subclass, so every cache is dropped here too.
  for (const auto& each : classes().all) each->flushCache();
}

std::vector<Method> class_copyMethodList(Class cls) {
  return cls == nullptr ? std::vector<Method>() : cls->methods();
}

// Also false when an ancestor already conforms, so an inherited protocol is not listed again on
// the subclass.
bool class_addProtocol(Class cls, Protocol* protocol) {
  if (cls == nullptr || protocol == nullptr) return false;
  if (class_conformsToProtocol(cls, protocol)) return false;
  return cls->addProtocol(protocol);
}

// Walks from the class up to the root and asks each adopted protocol in turn; a null class skips
// the loop and gives false.
bool class_conformsToProtocol(Class cls, Protocol* protocol) {
  if (protocol == nullptr) return false;
  for (Class each = cls; each != nullptr; each = each->superclass()) {
    for (Protocol* adopted : each->protocols()) {
      if (protocol_conformsToProtocol(adopted, protocol)) return true;
    }
  }
  return false;
}

std::vector<Protocol*> class_copyProtocolList(Class cls) {
  return cls == nullptr ? std::vector<Protocol*>() : cls->protocols();
}

Ref<NSObject> class_createInstance(Class cls) {
  return cls == nullptr ? nullptr : cls->allocate();
}

SEL method_getName(Method method) {
  return method == nullptr ? nullptr : method->name;
}
const char* method_getTypeEncoding(Method method) {
  return method == nullptr ? nullptr : method->types;
}
IMP method_getImplementation(Method method) {
  return method == nullptr ? nullptr : method->imp;
}

// Starts at the object's isa, which for a class object is its metaclass; that is how class methods
// are found.
Method objc_lookUpMethod(id object, SEL sel) {
  return object == nullptr || sel == nullptr ? nullptr : object->isa()->lookUp(sel);
}
