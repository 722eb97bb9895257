// Typed sends to delegates and data sources that tell a method the receiver lacks (or declares
// with other types) from one that answers zero: the caller then takes the system's default.
#pragma once

#include <optional>

#include "platform/objc/MessageSend.h"

namespace uikit_detail {
template <class R, class... A>
bool answers(id receiver, SEL sel) {
  Method method = objc_lookUpMethod(receiver, sel);
  return method != nullptr && method_getTypeEncoding(method) == objc_methodTypes<R, A...>();
}
}  // namespace uikit_detail

// The answer of `selector`, or nothing when the receiver is nil or has no such method.
template <class R, class... A>
std::optional<R> UIDelegateAsk(const Ref<NSObject>& receiver, const char* selector,
                               const A&... args) {
  if (receiver == nullptr) return std::nullopt;
  SEL sel = sel_registerName(selector);
  if (!uikit_detail::answers<R, A...>(receiver.get(), sel)) return std::nullopt;
  return objc_msgSend<R>(receiver.get(), sel, args...);
}

// Sends a message answering nothing; true when the receiver had the method.
template <class... A>
bool UIDelegateTell(const Ref<NSObject>& receiver, const char* selector, const A&... args) {
  if (receiver == nullptr) return false;
  SEL sel = sel_registerName(selector);
  if (!uikit_detail::answers<void, A...>(receiver.get(), sel)) return false;
  objc_msgSend<void>(receiver.get(), sel, args...);
  return true;
}
