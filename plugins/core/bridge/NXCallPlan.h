#pragma once

#include <string_view>
#include <vector>

#include "platform/objc/NSInvocation.h"

// How the bridge calls one method, worked out on its first call and kept for the life of the
// process (methods are never freed, so the method identifies the class's answer to a selector
// until a method is added or replaced, which makes a new one): the signature with its libffi
// call interface, and each parameter's type without qualifiers, which is what the argument
// descriptors are converted by.
class NXCallPlan {
 public:
  // Null for no method, or an encoding that cannot be called through C. Safe from any thread.
  static const NXCallPlan* forMethod(Method method);

  Method method() const { return method_; }
  const Ref<NSMethodSignature>& signature() const { return signature_; }
  // The type of argument `index` (2 and up are the method's parameters); empty past the last.
  std::string_view parameterType(std::size_t index) const;
  char parameterCode(std::size_t index) const;
  bool hasResult() const { return signature_->methodReturnLength() > 0; }
  // A fresh invocation of the method with `target` and its selector set.
  Ref<NSInvocation> invocation(const Ref<NSObject>& target) const;

 private:
  NXCallPlan(Method method, Ref<NSMethodSignature> signature);

  Method method_;
  Ref<NSMethodSignature> signature_;
  std::vector<std::string_view> parameterTypes_;
};
