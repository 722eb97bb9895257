#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "platform/objc/NSObject.h"

// One method of a class: the selector, its interned type encoding and the C entry point.
// `exported` marks the methods a class offers to pages as actions (the host's page road);
// `scriptVisible` the methods the script bridge may call. Everything else is native-only.
struct ObjcMethod {
  SEL name;
  const char* types;
  IMP imp;
  bool exported;
  bool scriptVisible = false;
};

// Who may reach a method besides native code.
enum class ObjcReach { native, page, script };

// A class object. Like on the device it is itself an object, whose class is its
// metaclass; the metaclass carries the class methods.
class ObjcClass final : public NSObject {
 public:
  using Factory = std::function<Ref<NSObject>()>;

  ObjcClass(std::string name, Class superclass, Factory factory, bool isMeta);
  ~ObjcClass() override;

  Class isa() const override { return metaclass_; }
  std::string description() const override { return name_; }

  const std::string& name() const { return name_; }
  Class superclass() const { return superclass_; }
  Class metaclass() const { return metaclass_; }
  void setMetaclass(Class metaclass) { metaclass_ = metaclass; }
  bool isMetaClass() const { return isMeta_; }
  // Whether the script bridge may reach this class (create it, call its script-visible
  // methods). Not inherited: a subclass is marked on its own registration.
  bool isScriptVisible() const { return scriptVisible_.load(std::memory_order_relaxed); }
  void setScriptVisible() { scriptVisible_.store(true, std::memory_order_relaxed); }
  // Makes a zeroed, uninitialised instance; null for metaclasses.
  Ref<NSObject> allocate() const;

  // The method this class or an ancestor answers for the selector, or null. Lock-free
  // once the selector has been looked up on this class before.
  Method lookUp(SEL sel);
  // Own methods only, in registration order.
  std::vector<Method> methods() const;
  Method ownMethod(SEL sel) const;
  // False when this class already defines the selector itself.
  bool addMethod(SEL sel, IMP imp, const char* types, ObjcReach reach = ObjcReach::native);
  // Adds the method, or puts it in place of the one this class defines for the selector.
  void replaceMethod(SEL sel, IMP imp, const char* types);

  std::vector<Protocol*> protocols();
  bool addProtocol(Protocol* protocol);
  // Adoption by name, resolved when the protocol is first needed: classes and protocols
  // register from static initialisers in no particular order.
  void addProtocolNamed(const std::string& name);

  void flushCache();

 private:
  struct Cache;
  Method slowLookUp(SEL sel) const;
  void remember(SEL sel, Method method);

  std::string name_;
  Class superclass_;
  Class metaclass_ = nullptr;
  Factory factory_;
  bool isMeta_;
  std::atomic<bool> scriptVisible_{false};
  std::vector<Method> methods_;
  std::vector<Protocol*> protocols_;
  std::vector<std::string> pendingProtocols_;
  std::atomic<Cache*> cache_;
};

// Guards every change to classes, methods and protocols, and cache fills.
std::recursive_mutex& objc_runtimeLock();
