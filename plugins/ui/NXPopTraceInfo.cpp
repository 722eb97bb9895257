/*
 * Builds the record of an open dialog and derives its key from the object's address, which is
 * unique only while that object lives.
 */
#include "plugins/ui/NXPopTraceInfo.h"

#include <cstdio>

#include "platform/objc/ClassBuilder.h"

OBJC_IMPLEMENT(NXPopTraceInfo) {}

Ref<NXPopTraceInfo> NXPopTraceInfo::infoWithType_cb(long type, const std::string& callbackId) {
  auto info = objc_new<NXPopTraceInfo>();
  info->type_ = type;
  info->JSCbID_ = callbackId;
  return info;
}

std::string NXPopTraceInfo::getObjectKey(const NSObject* object) {
  char text[32];
  std::snprintf(text, sizeof text, "%p", static_cast<const void*>(object));
  return text;
}
