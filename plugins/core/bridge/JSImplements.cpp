/*
 * Makes the object a page uses to implement a native protocol: the factory ties a callback ID,
 * which scripts can read, to its bridge.
 */
#include "plugins/core/bridge/JSImplements.h"

#include "platform/objc/ClassBuilder.h"
#include "plugins/core/bridge/NXInvocation.h"

OBJC_IMPLEMENT(JSImplements) {
  builder.scriptVisible().scriptMethod<&JSImplements::callbackID>("callbackID");
}

Ref<JSImplements> JSImplements::make(const Ref<NXInvocation>& bridge, std::string callbackID) {
  auto object = objc_new<JSImplements>();
  object->bridge_ = bridge;
  object->callbackID_ = std::move(callbackID);
  return object;
}
