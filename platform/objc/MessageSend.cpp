/*
 * Performs selectors on zero to two objects by choosing a void send or an object send from the
 * method's own encoding.
 */
#include "platform/objc/MessageSend.h"

namespace {
template <class... A>
Ref<NSObject> perform(id self, SEL sel, const A&... args) {
  Method method = objc_lookUpMethod(self, sel);
  if (method == nullptr) return nullptr;
  // objc_msgSend() refuses a call whose encoding differs, so a void method must be sent as void. A
  // method with any other non-object result is not called and gives nil.
  if (method->types == objc_methodTypes<void, A...>()) {
    objc_msgSend<void>(self, sel, args...);
    return nullptr;
  }
  return objc_msgSend<Ref<NSObject>>(self, sel, args...);
}
}  // namespace

Ref<NSObject> objc_performSelector(id self, SEL sel) {
  return perform(self, sel);
}

Ref<NSObject> objc_performSelector(id self, SEL sel, const Ref<NSObject>& object) {
  return perform(self, sel, object);
}

Ref<NSObject> objc_performSelector(id self, SEL sel, const Ref<NSObject>& first,
                                   const Ref<NSObject>& second) {
  return perform(self, sel, first, second);
}
