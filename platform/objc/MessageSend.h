// Typed message sends. The method found for the selector must have exactly the encoding of
// the call's C++ types; otherwise, and for a nil receiver or an unknown selector, nothing
// is called and the result is zero.
#pragma once

#include "platform/objc/ObjcClass.h"
#include "platform/objc/ObjcTypes.h"
#include "platform/objc/Runtime.h"

template <class R = void, class... A>
R objc_msgSend(id self, SEL sel, const A&... args) {
  if (self == nullptr || sel == nullptr) return R();
  Method method = self->isa()->lookUp(sel);
  if (method == nullptr || method->types != objc_methodTypes<R, A...>()) return R();
  using Entry = typename ObjcTypeOf<R>::Abi (*)(id, SEL, typename ObjcTypeOf<A>::Abi...);
  auto entry = reinterpret_cast<Entry>(method->imp);
  if constexpr (std::is_void_v<R>) {
    entry(self, sel, ObjcTypeOf<A>::argToAbi(args)...);
  } else {
    return ObjcTypeOf<R>::resultFromAbi(entry(self, sel, ObjcTypeOf<A>::argToAbi(args)...));
  }
}

template <class R = void, class T, class... A>
R objc_msgSend(const Ref<T>& self, SEL sel, const A&... args) {
  return objc_msgSend<R>(static_cast<id>(self.get()), sel, args...);
}

// Sends to a class object: its class methods.
template <class R = void, class... A>
R objc_msgSend(Class cls, SEL sel, const A&... args) {
  return objc_msgSend<R>(static_cast<id>(cls), sel, args...);
}

// The device's performSelector: family, for methods taking zero to two objects and
// answering an object or nothing (nil then).
Ref<NSObject> objc_performSelector(id self, SEL sel);
Ref<NSObject> objc_performSelector(id self, SEL sel, const Ref<NSObject>& object);
Ref<NSObject> objc_performSelector(id self, SEL sel, const Ref<NSObject>& first,
                                   const Ref<NSObject>& second);
