// What pages give the page map API: each input line is a plugin call {"action": A, "args":
// [...]}, a native-object line {"feature": "Maps", "object": UUID, "op": OP, "args": [...],
// "sync"?: true} as page scripts write them, or what the device does meanwhile: {"fix":
// {"lat", "lon"}}, {"error": CODE}, {"permission": WORD}, {"tap": [x, y]} on the launch
// frame. The loop runs and a second of virtual time passes after each line.
#include <sstream>

#include "host/MVRNativeObjectLine.h"
#include "host/MVRPluginDispatcher.h"
#include "platform/foundation/DevicePermissions.h"
#include "platform/foundation/JSONReader.h"
#include "platform/foundation/NumberCast.h"
#include "platform/location/CLDevicePosition.h"
#include "platform/location/CLLocationManager.h"
#include "platform/maps/AMapPrivacyConsent.h"
#include "platform/uikit/UIUserSimulator.h"
#include "plugins/location/pagemap/NXMapImageStore.h"
#include "tests/fuzz/FuzzApp.h"
#include "tests/fuzz/FuzzTarget.h"
#include "tests/fuzz/JsonMutator.h"

namespace {
using Json = nlohmann::ordered_json;

// Built on the first mutation and kept for the process. The words mix action names, object types,
// option keys and device keys, because JsonMutator draws both keys and values from this one list.
const JsonMutator& mutator() {
  static const JsonMutator instance([] {
    std::vector<Json> words;
    for (const char* word : {"action",
                             "args",
                             "feature",
                             "Maps",
                             "object",
                             "op",
                             "sync",
                             "createObject",
                             "updateObject",
                             "setStyles",
                             "execMethod",
                             "getMapById",
                             "calculateDistance",
                             "map",
                             "close",
                             "mapview",
                             "marker",
                             "circle",
                             "polygon",
                             "polyline",
                             "longitude",
                             "latitude",
                             "setZoom",
                             "setCenter",
                             "centerAndZoom",
                             "getCurrentCenter",
                             "getUserLocation",
                             "show",
                             "hide",
                             "resize",
                             "setMapType",
                             "addOverlay",
                             "removeOverlay",
                             "clearOverlays",
                             "reset",
                             "getBounds",
                             "showZoomControls",
                             "showUserLocation",
                             "setTraffic",
                             "setIcons",
                             "setIcon",
                             "setLabel",
                             "setBubble",
                             "setBubbleIcon",
                             "setBubbleLabel",
                             "hideBubble",
                             "loadImage",
                             "loadImageDataURL",
                             "setPoint",
                             "setDraggable",
                             "setFillColor",
                             "setFillOpacity",
                             "setRadius",
                             "setPath",
                             "position",
                             "absolute",
                             "zoom",
                             "top",
                             "_doc/image.png",
                             "data:image/png;base64,",
                             "fix",
                             "lat",
                             "lon",
                             "tap",
                             "permission"})
      words.emplace_back(word);
    return words;
  }());
  return instance;
}

// These states are reached through static calls and so are not tied to one FuzzApp. Resetting them
// keeps one input's fix, permission or consent from changing what the next one does, so that a
// saved input can be run alone.
void resetDevice() {
  DevicePermissions::resetForTesting();
  CLLocationManager::resetForTesting();
  CLDevicePosition::resetForTesting();
  AMapPrivacyConsent::resetForTesting();
  NXMapImageStore::resetForTesting();
}

// The tests are independent, so one line can carry several events, applied in the order fix,
// error, permission, tap. The fix and the permission are passed on whatever their type, to
// exercise the receivers' own checks.
void device(const Json& line) {
  if (line.contains("fix")) CLDevicePosition::current().injectLocation(line["fix"]);
  // The conversion is made for numbers only; an error given as text is ignored.
  if (line.contains("error") && line["error"].is_number())
    CLDevicePosition::current().injectError(nx_numberAs<long>(line["error"]));
  if (line.contains("permission"))
    DevicePermissions::current().applyJSON({{"permissions", {{"location", line["permission"]}}}});
  // An empty answer from check() means the line is acceptable, and only then is the tap performed.
  if (line.contains("tap") && UIUserSimulator::check(line).empty()) UIUserSimulator::perform(line);
}

// The order of the tests decides how a mixed line is read: as a native-object line first, then as
// a plugin call, then as a device event. A line whose action is not a string therefore goes to
// device(). Anything but an object returns before settle(), so it takes no virtual time.
void step(FuzzApp& fuzz, const Json& line) {
  if (!line.is_object()) return;
  if (MVRNativeObjectLine::handles(line)) {
    // A line that fails the check is dropped rather than passed to device(), but time still passes
    // after it.
    if (MVRNativeObjectLine::check(line).empty())
      MVRNativeObjectLine::perform(line, fuzz.app().context(), "main");
  } else if (line.contains("action") && line["action"].is_string()) {
    // Arguments of the wrong type go through as they are; only a missing "args" becomes an empty
    // array.
    MVRPluginDispatcher::exec(fuzz.app().frame("main"), "Maps", line["action"],
                              line.value("args", Json::array()));
  } else {
    device(line);
  }
  fuzz.settle();
}
}  // namespace

// Runs once per process, before the first input; what belongs to a single input is set up in
// LLVMFuzzerTestOneInput().
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  FuzzApp::start();
  return 0;
}

// The seed settles the choices made on the JSON, while byte-level changes draw from the fuzzing
// engine's own generator.
extern "C" std::size_t LLVMFuzzerCustomMutator(std::uint8_t* data, std::size_t size,
                                               std::size_t maxSize, unsigned int seed) {
  return mutator().mutate(data, size, maxSize, seed);
}

// The inner block ends the app's life before the second reset, so anything its destructor still
// does to the device state is cleared too.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  resetDevice();
  // Consent must follow resetDevice(), which resets it as well. It is given for every input so
  // that the map code behind it can be reached.
  AMapPrivacyConsent::updatePrivacyShow(1, 1);
  AMapPrivacyConsent::updatePrivacyAgree(1);
  {
    FuzzApp fuzz(Json{{"Maps", "NXMap"}});
    // Asked for before the first line, because native-object lines name "main" only by its id and
    // do not request the frame themselves.
    fuzz.app().frame("main");
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    // The app lives across all lines of one input, so a map created by one line can be used by
    // those after it.
    for (std::string text; std::getline(in, text);) step(fuzz, JSONReader::parse(text));
  }
  resetDevice();
  return 0;
}
