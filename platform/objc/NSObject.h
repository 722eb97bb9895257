#pragma once

#include <string>

#include "platform/objc/objc.h"

class Protocol;
template <class T>
class ClassBuilder;

// Declares a runtime class inside a C++ class body; pair with OBJC_IMPLEMENT in the .cpp.
#define OBJC_CLASS(Name, Super) \
 public:                        \
  using super = Super;          \
  static Class class_();        \
  Class isa() const override {  \
    return class_();            \
  }                             \
  static void describeClass(ClassBuilder<Name>& builder)

// Registers the class once (superclass first) and opens the body that lists its methods:
//   OBJC_IMPLEMENT(NXFoo) { builder.method<&NXFoo::start>("start:"); }
#define OBJC_IMPLEMENT(Name)                                                    \
  Class Name::class_() {                                                        \
    static const Class cls = ClassBuilder<Name>::build(#Name, super::class_()); \
    return cls;                                                                 \
  }                                                                             \
  namespace {                                                                   \
  [[maybe_unused]] const Class Name##RegisteredAtLoad = Name::class_();         \
  }                                                                             \
  void Name::describeClass([[maybe_unused]] ClassBuilder<Name>& builder)

// The root class. Instances are always owned by shared pointers (the runtime's allocator
// makes them so), which is what lets a plain `id` be turned back into a strong reference.
class NSObject : public std::enable_shared_from_this<NSObject> {
 public:
  NSObject() = default;
  NSObject(const NSObject&) = delete;
  NSObject& operator=(const NSObject&) = delete;
  virtual ~NSObject() = default;

  static Class class_();
  static void describeClass(ClassBuilder<NSObject>& builder);
  virtual Class isa() const { return class_(); }

  // The designated initialiser; subclasses override it and call super's first.
  virtual Ref<NSObject> init();

  bool isKindOfClass(Class cls) const;
  bool isMemberOfClass(Class cls) const;
  bool respondsToSelector(SEL sel) const;
  bool conformsToProtocol(const Protocol* protocol) const;
  virtual std::string description() const;

  Ref<NSObject> self() { return shared_from_this(); }
  Ref<const NSObject> self() const { return shared_from_this(); }
  Class getClass() const { return isa(); }
};

// A strong reference from a plain object pointer, or null when it is not a T.
template <class T = NSObject>
Ref<T> objc_retain(id object) {
  if (object == nullptr) return nullptr;
  Ref<NSObject> strong = object->weak_from_this().lock();
  if constexpr (std::is_same_v<T, NSObject>) {
    return strong;
  } else {
    return std::dynamic_pointer_cast<T>(strong);
  }
}

// Makes a fresh instance of a class known by its C++ type, allocated and initialised.
template <class T, class... Args>
Ref<T> objc_new(Args&&... args) {
  auto object = std::make_shared<T>(std::forward<Args>(args)...);
  object->init();
  return object;
}
