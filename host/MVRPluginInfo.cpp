/*
 * Reads a feature table entry in either of its shapes; a field of the wrong type is skipped,
 * leaving an empty class name or an empty extends object instead of an error.
 */
#include "host/MVRPluginInfo.h"

#include "platform/objc/ClassBuilder.h"

OBJC_IMPLEMENT(MVRPluginInfo) {
  builder.method<&MVRPluginInfo::className>("className");
}

Ref<MVRPluginInfo> MVRPluginInfo::infoWithEntry(const Json& entry) {
  auto info = objc_new<MVRPluginInfo>();
  if (entry.is_string()) {
    info->className_ = entry.get<std::string>();
  } else if (entry.is_object()) {
    auto named = entry.find("class");
    if (named != entry.end() && named->is_string()) info->className_ = named->get<std::string>();
    auto extends = entry.find("extends");
    if (extends != entry.end() && extends->is_object()) info->extends_ = *extends;
  }
  return info;
}
