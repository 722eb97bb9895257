/*
 * Carries one page call as an object, keeping its arguments an array.
 */
#include "host/NXMethod.h"

#include "platform/objc/ClassBuilder.h"

OBJC_IMPLEMENT(NXMethod) {
  builder.method<&NXMethod::htmlID>("htmlID");
}

Ref<NXMethod> NXMethod::make(Json arguments, std::string htmlID) {
  auto method = objc_new<NXMethod>();
  // Without this test a non-array would replace the empty default that index lookups rely on.
  if (arguments.is_array()) method->arguments_ = std::move(arguments);
  method->htmlID_ = std::move(htmlID);
  return method;
}

const NXMethod::Json& NXMethod::getArgumentAtIndex(std::size_t index) const {
  static const Json absent;
  return index < arguments_.size() ? arguments_[index] : absent;
}
