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

// Runs `call` (which answers the entry point's ABI result) and turns any exception into a
// zero result.
template <class R, class Call>
auto guarded(SEL sel, Call&& call) -> typename ObjcTypeOf<R>::Abi {
  try {
    return call();
  } catch (const std::exception& error) {
    reportFailure(sel, error.what());
  } catch (...) {
    reportFailure(sel, "unknown exception");
  }
  return zeroResult<R>();
}

// Calls `fn` with the converted arguments and converts its result to the ABI.
template <class R, class Fn, class... V>
auto callWith(Fn&& fn, V&&... values) -> typename ObjcTypeOf<R>::Abi {
  if constexpr (std::is_void_v<R>) {
    fn(std::forward<V>(values)...);
  } else {
    return ObjcTypeOf<R>::resultToAbi(fn(std::forward<V>(values)...));
  }
}

template <class T>
struct IsRef : std::false_type {};
template <class U>
struct IsRef<Ref<U>> : std::true_type {};

// An object argument that is nil (absent, or of another class than declared).
template <class V>
bool isNil(const V& value) {
  if constexpr (IsRef<V>::value) {
    return value == nullptr;
  } else if constexpr (std::is_same_v<V, Class>) {
    return value == nullptr;
  } else {
    return false;
  }
}

// The receiver as the member's class: nil, or an object of another class, gives null and
// the call answers zero, as a message to nil does. Entry points are reached through C
// pointers (libffi, typed sends, categories), so the receiver is never taken on trust.
template <class C>
C* receiverAs(id self) {
  return dynamic_cast<C*>(self);
}

// Instance member: self is the object. `Required` entry points (page actions) answer zero
// without calling the member when an object argument is nil: a page action always needs
// its call object.
template <auto Fn, bool Required = false>
struct Entry;

template <class C, class R, class... A, R (C::*M)(A...), bool Required>
struct Entry<M, Required> {
  static const char* types() { return objc_methodTypes<R, A...>(); }
  static typename ObjcTypeOf<R>::Abi imp(id self, SEL sel, typename ObjcTypeOf<A>::Abi... args) {
    C* object = receiverAs<C>(self);
    if (object == nullptr) return zeroResult<R>();
    return guarded<R>(sel, [&]() -> typename ObjcTypeOf<R>::Abi {
      return callValues(object, ObjcTypeOf<A>::argFromAbi(args)...);
    });
  }
  template <class... V>
  static typename ObjcTypeOf<R>::Abi callValues(C* object, V... values) {
    if (Required && (isNil(values) || ...)) return zeroResult<R>();
    return callWith<R>([object](auto&&... v) { return (object->*M)(std::move(v)...); },
                       std::move(values)...);
  }
};

template <class C, class R, class... A, R (C::*M)(A...) const, bool Required>
struct Entry<M, Required> {
  static const char* types() { return objc_methodTypes<R, A...>(); }
  static typename ObjcTypeOf<R>::Abi imp(id self, SEL sel, typename ObjcTypeOf<A>::Abi... args) {
    const C* object = receiverAs<const C>(self);
    if (object == nullptr) return zeroResult<R>();
    return guarded<R>(sel, [&]() -> typename ObjcTypeOf<R>::Abi {
      return callValues(object, ObjcTypeOf<A>::argFromAbi(args)...);
    });
  }
  template <class... V>
  static typename ObjcTypeOf<R>::Abi callValues(const C* object, V... values) {
    if (Required && (isNil(values) || ...)) return zeroResult<R>();
    return callWith<R>([object](auto&&... v) { return (object->*M)(std::move(v)...); },
                       std::move(values)...);
  }
};

// Free function: a class method that does not need its class.
template <class R, class... A, R (*F)(A...), bool Required>
struct Entry<F, Required> {
  static const char* types() { return objc_methodTypes<R, A...>(); }
  static typename ObjcTypeOf<R>::Abi imp(id, SEL sel, typename ObjcTypeOf<A>::Abi... args) {
    return guarded<R>(sel, [&]() -> typename ObjcTypeOf<R>::Abi {
      return callWith<R>(F, ObjcTypeOf<A>::argFromAbi(args)...);
    });
  }
};

// Free function whose first parameter receives the object or class the method was sent to
// (a pointer to the receiver's class, or Class); another receiver answers zero.
template <auto Fn>
struct ReceiverEntry;

template <class Self, class R, class... A, R (*F)(Self, A...)>
struct ReceiverEntry<F> {
  static_assert(std::is_pointer_v<Self>, "the receiver parameter is a pointer or Class");
  static const char* types() { return objc_methodTypes<R, A...>(); }
  static typename ObjcTypeOf<R>::Abi imp(id self, SEL sel, typename ObjcTypeOf<A>::Abi... args) {
    Self receiver = receiverAs<std::remove_pointer_t<Self>>(self);
    if (receiver == nullptr) return zeroResult<R>();
    return guarded<R>(sel, [&]() -> typename ObjcTypeOf<R>::Abi {
      return callWith<R>(F, receiver, ObjcTypeOf<A>::argFromAbi(args)...);
    });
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
    return add<objc_detail::Entry<Member>>(cls_, selector, ObjcReach::native);
  }

  // An instance method that pages may reach by name through the host (a page action). It is
  // not called when its call object is nil (absent or of another class): it answers nothing.
  template <auto Member>
  ClassBuilder& action(const char* selector) {
    return add<objc_detail::Entry<Member, true>>(cls_, selector, ObjcReach::page);
  }

  // An instance method from a free function taking the receiver (T*) first.
  template <auto Function>
  ClassBuilder& function(const char* selector) {
    return add<objc_detail::ReceiverEntry<Function>>(cls_, selector, ObjcReach::native);
  }

  // A class method from a static member or free function.
  template <auto Function>
  ClassBuilder& classMethod(const char* selector) {
    return add<objc_detail::Entry<Function>>(cls_->metaclass(), selector, ObjcReach::native);
  }

  // A class method whose first parameter receives the class it was sent to.
  template <auto Function>
  ClassBuilder& classFunction(const char* selector) {
    return add<objc_detail::ReceiverEntry<Function>>(cls_->metaclass(), selector,
                                                     ObjcReach::native);
  }

  // Script visibility. The script bridge reaches only classes marked with `scriptVisible()`
  // (or named by the application's settings) and, on their objects and class objects, only
  // methods registered by the script* twins below (own or inherited). Mark what pages need
  // to build values and views; never a host or module class.
  ClassBuilder& scriptVisible() {
    cls_->setScriptVisible();
    return *this;
  }

  template <auto Member>
  ClassBuilder& scriptMethod(const char* selector) {
    return add<objc_detail::Entry<Member>>(cls_, selector, ObjcReach::script);
  }

  template <auto Function>
  ClassBuilder& scriptFunction(const char* selector) {
    return add<objc_detail::ReceiverEntry<Function>>(cls_, selector, ObjcReach::script);
  }

  template <auto Function>
  ClassBuilder& scriptClassMethod(const char* selector) {
    return add<objc_detail::Entry<Function>>(cls_->metaclass(), selector, ObjcReach::script);
  }

  template <auto Function>
  ClassBuilder& scriptClassFunction(const char* selector) {
    return add<objc_detail::ReceiverEntry<Function>>(cls_->metaclass(), selector,
                                                     ObjcReach::script);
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
  ClassBuilder& add(Class target, const char* selector, ObjcReach reach) {
    target->addMethod(sel_registerName(selector), reinterpret_cast<IMP>(&E::imp), E::types(),
                      reach);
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
