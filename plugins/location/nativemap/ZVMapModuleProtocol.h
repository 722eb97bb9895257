#pragma once

#include <functional>
#include <nlohmann/json.hpp>
#include <string>

// The searches the native map module hands on: each takes the page's options and a block that
// receives the result (ZVOrvoCallbackUtility's dictionaries) once.
class ZVMapModuleProtocol {
 public:
  using Json = nlohmann::ordered_json;
  using Block = std::function<void(const Json& result)>;

  virtual ~ZVMapModuleProtocol() = default;
  virtual std::string getProvider() = 0;
  virtual void reverseGeocode_block(const Json& options, Block block) = 0;
  virtual void poiSearchNearBy_block(const Json& options, Block block) = 0;
  virtual void poiKeywordsSearch_block(const Json& options, Block block) = 0;
  virtual void inputTipsSearch_block(const Json& options, Block block) = 0;
};
