// The arguments pages give the Geolocation module: each input line is a page call
// {"action": A, "args": [...]} through the host's road, or what the device does meanwhile:
// {"fix": {"lat", "lon", ...}}, {"error": CODE}, {"network": TYPE}, {"permission": WORD}.
// The loop runs and a second of virtual time passes after each line.
#include <sstream>

#include "host/MVRPluginDispatcher.h"
#include "platform/foundation/DeviceNetwork.h"
#include "platform/foundation/DevicePermissions.h"
#include "platform/foundation/JSONReader.h"
#include "platform/foundation/NumberCast.h"
#include "platform/location/CLDevicePosition.h"
#include "platform/location/CLLocationManager.h"
#include "platform/location/CLWorldStore.h"
#include "tests/fuzz/FuzzApp.h"
#include "tests/fuzz/FuzzTarget.h"
#include "tests/fuzz/JsonMutator.h"

namespace {
using Json = nlohmann::ordered_json;

const JsonMutator& mutator() {
  static const JsonMutator instance([] {
    std::vector<Json> words;
    for (const char* word : {"action", "args", "getCurrentPosition", "watchPosition", "clearWatch",
                             "fix", "lat", "lon", "error", "network", "none", "permission",
                             "system", "amap", "baidu", "wgs84", "gcj02", "bd09ll"})
      words.emplace_back(word);
    return words;
  }());
  return instance;
}

void resetDevice() {
  DevicePermissions::resetForTesting();
  CLLocationManager::resetForTesting();
  CLDevicePosition::resetForTesting();
  DeviceNetwork::resetForTesting();
  CLWorldStore::resetForTesting();  // each input has its own sandbox, the device's root
}

void device(const Json& line) {
  if (line.contains("fix")) CLDevicePosition::current().injectLocation(line["fix"]);
  if (line.contains("error") && line["error"].is_number())
    CLDevicePosition::current().injectError(nx_numberAs<long>(line["error"]));
  if (line.contains("network") && line["network"].is_string())
    DeviceNetwork::setType(line["network"].get<std::string>());
  if (line.contains("permission"))
    DevicePermissions::current().applyJSON({{"permissions", {{"location", line["permission"]}}}});
}

void step(FuzzApp& fuzz, const Json& line) {
  if (!line.is_object()) return;
  if (line.contains("action") && line["action"].is_string()) {
    MVRPluginDispatcher::exec(fuzz.app().frame("main"), "Geolocation", line["action"],
                              line.value("args", Json::array()));
  } else {
    device(line);
  }
  fuzz.settle();
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  FuzzApp::start();
  return 0;
}

extern "C" std::size_t LLVMFuzzerCustomMutator(std::uint8_t* data, std::size_t size,
                                               std::size_t maxSize, unsigned int seed) {
  return mutator().mutate(data, size, maxSize, seed);
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  resetDevice();
  {
    FuzzApp fuzz(Json{{"Geolocation", "NXGeolocation"}});
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    for (std::string text; std::getline(in, text);) step(fuzz, JSONReader::parse(text));
  }
  resetDevice();
  return 0;
}
