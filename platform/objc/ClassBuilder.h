// Registers a C++ class with the runtime: its methods as (selector text, encoding, entry
// point), the encoding derived from each member's signature and the entry point a plain C
// function `R imp(id self, SEL _cmd, args...)` generated here, so libffi and typed sends can
// call any registered method with no code of its own.
#pragma once

#include <cstdio>
#include <exception>
#include <type_traits>

#include "platform/objc/ObjcTypes.h"
#include "platform/objc/Runtime.h"

namespace objc_detail {

// A failure inside a method ends that call with a zero result; it never unwinds into the
// caller's C frames (libffi, other modules).
template <class R>
auto zeroResult() {
  if constexpr (!std::is_void_v<R>) return typename ObjcTypeOf<R>::Abi{};
}

inline void reportFailure(SEL sel, const char* what) {
  std::fprintf(stderr, "objc: method %s failed: %s\n", sel_getName(sel), what);
}

template <class R, class Call>
auto guarded(SEL sel, Call&& call) -> typename ObjcTypeOf<R>::Abi {
  try {
    if constexpr (std::is_void_v<R>) {
      call();
    } else {
      return ObjcTypeOf<R>::resultToAbi(call());
    }
  } catch (const std::exception& error) {
    reportFailure(sel, error.what());
  } catch (...) {
    reportFailure(sel, "unknown exception");
  }
  return zeroResult<R>();
}

template <auto Fn>
struct Entry;

// Instance member: self is the object.
template <class C, class R, class... A, R (C::*M)(A...)>
struct Entry<M> {
  using Result = R;
  static const char* types() { return objc_methodTypes<R, A...>(); }
  static typename ObjcTypeOf<R>::Abi imp(id self, SEL sel, typename ObjcTypeOf<A>::Abi... args) {
    return guarded<R>(
        sel, [&] { return (static_cast<C*>(self)->*M)(ObjcTypeOf<A>::argFromAbi(args)...); });
  }
};

template <class C, class R, class... A, R (C::*M)(A...) const>
struct Entry<M> {
  using Result = R;
  static const char* types() { return objc_methodTypes<R, A...>(); }
  static typename ObjcTypeOf<R>::Abi imp(id self, SEL sel, typename ObjcTypeOf<A>::Abi... args) {
    return guarded<R>(
        sel, [&] { return (static_cast<const C*>(self)->*M)(ObjcTypeOf<A>::argFromAbi(args)...); });
  }
};

// Free function: a class method that does not need its class.
template <class R, class... A, R (*F)(A...)>
struct Entry<F> {
  using Result = R;
  static const char* types() { return objc_methodTypes<R, A...>(); }
  static typename ObjcTypeOf<R>::Abi imp(id, SEL sel, typename ObjcTypeOf<A>::Abi... args) {
    return guarded<R>(sel, [&] { return F(ObjcTypeOf<A>::argFromAbi(args)...); });
  }
};

// Free function whose first parameter receives the object or class the method was sent to.
template <auto Fn>
struct ReceiverEntry;

template <class Self, class R, class... A, R (*F)(Self, A...)>
struct ReceiverEntry<F> {
  static const char* types() { return objc_methodTypes<R, A...>(); }
  static typename ObjcTypeOf<R>::Abi imp(id self, SEL sel, typename ObjcTypeOf<A>::Abi... args) {
    return guarded<R>(sel, [&] { return F(receiver(self), ObjcTypeOf<A>::argFromAbi(args)...); });
  }
  static Self receiver(id self) {
    if constexpr (std::is_same_v<Self, Class>) {
      return static_cast<ObjcClass*>(self);
    } else {
      return static_cast<Self>(self);
    }
  }
};

}  // namespace objc_detail

template <class T>
class ClassBuilder {
 public:
  static Class build(const char* name, Class superclass) {
    Class cls = objc_registerClass(name, superclass, factory());
    ClassBuilder builder(cls);
    T::describeClass(builder);
    return cls;
  }

  // An instance method from a member function.
  template <auto Member>
  ClassBuilder& method(const char* selector) {
    return add<objc_detail::Entry<Member>>(cls_, selector, false);
  }

  // An instance method that callers outside native code (pages) may reach by name.
  template <auto Member>
  ClassBuilder& action(const char* selector) {
    return add<objc_detail::Entry<Member>>(cls_, selector, true);
  }

  // An instance method from a free function taking the receiver (T*) first.
  template <auto Function>
  ClassBuilder& function(const char* selector) {
    return add<objc_detail::ReceiverEntry<Function>>(cls_, selector, false);
  }

  // A class method from a static member or free function.
  template <auto Function>
  ClassBuilder& classMethod(const char* selector) {
    return add<objc_detail::Entry<Function>>(cls_->metaclass(), selector, false);
  }

  // A class method whose first parameter receives the class it was sent to.
  template <auto Function>
  ClassBuilder& classFunction(const char* selector) {
    return add<objc_detail::ReceiverEntry<Function>>(cls_->metaclass(), selector, false);
  }

  ClassBuilder& adopts(const char* protocolName) {
    cls_->addProtocolNamed(protocolName);
    return *this;
  }

  Class cls() const { return cls_; }

 private:
  explicit ClassBuilder(Class cls) : cls_(cls) {}

  static ObjcClass::Factory factory() {
    if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>) {
      return [] { return Ref<NSObject>(std::make_shared<T>()); };
    } else {
      return nullptr;
    }
  }

  template <class E>
  ClassBuilder& add(Class target, const char* selector, bool exported) {
    target->addMethod(sel_registerName(selector), reinterpret_cast<IMP>(&E::imp), E::types(),
                      exported);
    return *this;
  }

  Class cls_;
};

// A category method: a free function taking the receiver first, added to an existing class
// in place of the class's own method for that selector, as categories do on the device.
template <auto Function>
void objc_addCategoryMethod(Class cls, const char* selector) {
  using Entry = objc_detail::ReceiverEntry<Function>;
  class_replaceMethod(cls, sel_registerName(selector), reinterpret_cast<IMP>(&Entry::imp),
                      Entry::types());
}
