#pragma once

#include <map>
#include <nlohmann/json.hpp>
#include <string>

#include "plugins/location/NXLocationServer.h"

// Makes location providers by name: "system" -> NXSystemLocationServer, "baidu" ->
// NXLocationBaidu (not part of this system, so never available), "amap" -> NXLocationAMap.
// Classes are looked up by name at run time; a missing class means no provider.
class NXLocationServerManager : public NSObject {
  OBJC_CLASS(NXLocationServerManager, NSObject);
  using Json = nlohmann::ordered_json;

  // The provider table, built once when the application loads.
  static const std::map<std::string, std::string>& locationProviderClassTable();
  // A new provider, or null. Null counts as "system"; a name that is not a string gives
  // null; the name is lower-cased (ASCII) and becomes the provider's name.
  static Ref<NXLocationServer> getLocationServerPorvider(const Json& name);
  // The provider the one-shot fix uses: "baidu" when it can be made, else "system", with the
  // background flag and the always-usage mark from the info dictionary.
  static Ref<NXLocationServer> getLocationServer();
};
