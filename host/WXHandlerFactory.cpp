/*
 * Keeps one table of handlers by protocol name, where registering a name again replaces its
 * handler and a lookup fills in the default image loader when it is first needed.
 */
#include "host/WXHandlerFactory.h"

#include <map>

#include "host/WXImgLoaderDefaultImpl.h"

namespace {
std::map<std::string, Ref<NSObject>>& handlers() {
  static auto* registered = new std::map<std::string, Ref<NSObject>>;
  return *registered;
}
}  // namespace

void WXHandlerFactory::registerHandler_withProtocol(const Ref<NSObject>& handler,
                                                    const std::string& name) {
  handlers()[name] = handler;
}

Ref<NSObject> WXHandlerFactory::handlerForProtocol(const std::string& name) {
  auto found = handlers().find(name);
  if (found != handlers().end()) return found->second;
  if (name != "WXImgLoaderProtocol") return nullptr;
  // Stored as it is made, so later lookups share this loader and its running loads.
  return handlers()[name] = objc_new<WXImgLoaderDefaultImpl>();
}

void WXHandlerFactory::resetForTesting() {
  handlers().clear();
}
