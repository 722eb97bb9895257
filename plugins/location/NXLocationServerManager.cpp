/*
 * Turns a provider name into a fresh provider object through a name table and a run-time class
 * lookup. getLocationServer builds on that with a fixed order of preference, then copies the
 * application's location settings onto the result. A provider made by name alone keeps the default
 * settings, so its caller has to set them.
 */
#include "plugins/location/NXLocationServerManager.h"

#include "platform/foundation/ASCIIText.h"
#include "plugins/location/NXLocationInfo.h"

OBJC_IMPLEMENT(NXLocationServerManager) {
  builder.classMethod<&NXLocationServerManager::getLocationServer>("getLocationServer");
}

const std::map<std::string, std::string>& NXLocationServerManager::locationProviderClassTable() {
  static const auto* table = new std::map<std::string, std::string>{
      {"system", "NXSystemLocationServer"},
      {"baidu", "NXLocationBaidu"},
      {"amap", "NXLocationAMap"},
  };
  return *table;
}

Ref<NXLocationServer> NXLocationServerManager::getLocationServerPorvider(const Json& name) {
  if (!name.is_null() && !name.is_string()) return nullptr;
  const std::string key =
      name.is_null() ? "system" : ASCIIText::lowercased(name.get_ref<const std::string&>());
  const auto& table = locationProviderClassTable();
  auto found = table.find(key);
  if (found == table.end()) return nullptr;
  Class cls = NSClassFromString(found->second);
  if (cls == nullptr) return nullptr;
  auto server = std::dynamic_pointer_cast<NXLocationServer>(class_createInstance(cls));
  if (server == nullptr) return nullptr;
  // Creating the instance does not run init, so it must be called before the provider is used:
  // NXSystemLocationServer makes its location manager there.
  server->init();
  server->setProviderName(key);
  return server;
}

Ref<NXLocationServer> NXLocationServerManager::getLocationServer() {
  Ref<NXLocationServer> server = getLocationServerPorvider("baidu");
  if (server == nullptr) server = getLocationServerPorvider("system");
  if (server == nullptr) return nullptr;
  server->allowsBackgroundLocationUpdates = NXLocationInfo::allowsBackgroundLocationUpdates();
  server->locationDescription = NXLocationInfo::locationDescription();
  return server;
}
