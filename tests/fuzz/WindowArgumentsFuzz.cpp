// The arguments pages give the window plugin: each input line is a page call through the
// host's road, {"call": "execMethod" | "syncExecMethod" | "NViewsyncExecMethod", "args": [...],
// "frame"?: ID}, or what the host and the user do meanwhile: {"post": EVENT, "window": ID,
// "info"?: {...}} (a window notification named by its event), {"back": true} (the back key).
// The loop runs and a second of virtual time passes after each line.
#include <sstream>

#include "host/MVRPluginDispatcher.h"
#include "platform/foundation/JSONReader.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "tests/fuzz/FuzzApp.h"
#include "tests/fuzz/FuzzTarget.h"
#include "tests/fuzz/JsonMutator.h"

namespace {
using Json = nlohmann::ordered_json;

// Built on first use and then shared by every mutation in the process. The words mix the keys of
// the line format with method names, event names and sample values, so that mutated lines can
// still form calls the plugin knows.
const JsonMutator& mutator() {
  static const JsonMutator instance([] {
    std::vector<Json> words;
    for (const char* word : {"call",
                             "args",
                             "frame",
                             "post",
                             "window",
                             "info",
                             "back",
                             "execMethod",
                             "syncExecMethod",
                             "NViewsyncExecMethod",
                             "UI",
                             "NWindow",
                             "WebviewGroup",
                             "NWindow",
                             "show",
                             "hide",
                             "close",
                             "createGroup",
                             "setSelectIndex",
                             "addEventListener",
                             "removeEventLisenter",
                             "setcallbackid",
                             "startAnimation",
                             "drag",
                             "getSelfWindow",
                             "enumWindow",
                             "children",
                             "opener",
                             "slide-in-right",
                             "fade-out",
                             "pop-in",
                             "top",
                             "20%",
                             "popGesture",
                             "mask",
                             "main",
                             "w",
                             "load",
                             "loadData",
                             "reload",
                             "back",
                             "forward",
                             "canBack",
                             "overrideUrlLoading",
                             "match",
                             "evalJSSync",
                             "getSafeAreaInsets",
                             "checkRenderedContent",
                             "setOption",
                             "getOption",
                             "dock",
                             "titleNView",
                             "setTitleNViewButtonBadge",
                             "setPullToRefresh",
                             "beginPullToRefresh",
                             "setBounce",
                             "about:blank",
                             "createView",
                             "video",
                             "append",
                             "remove",
                             "appendNativeView",
                             "removeNativeView",
                             "removeFromParent",
                             "JSWindow_findViewById:",
                             "updateSubNViews",
                             "getSubNViews",
                             "styles"})
      words.emplace_back(word);
    return words;
  }());
  return instance;
}

// Maps the short event name used in an input line to the notification posted for it. Only the
// events listed here can be posted, and a new one needs an entry here to be reachable.
const std::map<std::string, const char*>& posts() {
  static const std::map<std::string, const char*> names{
      {"show", MVRCoreAppFrameShowNotificationKey},
      {"hide", MVRCoreAppFrameHideNotificationKey},
      {"popGesture", MVRCoreAppFramePopGestureMoveNotificationKey},
      {"slideBounce", MVRCoreAppFrameSlideBounceNotificationKey},
      {"resize", MVRCoreAppFrameResizeNotificationKey},
      {"titleUpdate", MVRCoreAppFrameTitleUpdaedNotificationKey},
      {"selectchanged", H5CoreWebviewGroupSelectchanged},
      {"focus", MVRCoreAppFrameTitleNViewSearchInputFocusChangedNotificationKey},
  };
  return names;
}

// Gives an empty string when the key is absent, when its value is not a string, or when the line
// is not an object. The contains test must come first, because reading a missing key through a
// const Json is undefined.
std::string text(const Json& line, const char* key) {
  return line.contains(key) && line[key].is_string() ? line[key].get<std::string>() : "";
}

// Handles lines without a call. The back key comes before the post, so a line carrying both does
// both, in that order.
void host(FuzzApp& fuzz, const Json& line) {
  auto window = fuzz.app().context()->appWindow();
  // The presence of the key is enough and its value is not read, so {"back": false} presses the
  // key too.
  if (line.contains("back")) window->handleBackKey();
  // A line without "post" looks up the empty string, which is not in the table, and so ends here
  // just like an unknown event name.
  auto name = posts().find(text(line, "post"));
  if (name == posts().end()) return;
  // The frame found by the "window" ID is the object of the notification, and a missing "info" is
  // sent as null. The ID comes from the input, so it need not name an open window.
  NSNotificationCenter::defaultCenter().postNotificationName(
      name->second, window->getFrameByID(text(line, "window")), line.value("info", Json()));
}

// A non-empty "call" wins: its line goes to the dispatcher, and any "post" or "back" in it is
// ignored. A "call" that is empty or not a string sends the line to host() instead.
void step(FuzzApp& fuzz, const Json& line) {
  if (!line.is_object()) return;
  const std::string call = text(line, "call");
  if (!call.empty()) {
    // A missing, empty or non-string "frame" means the main frame, so {"call": "execMethod"} alone
    // is already a complete call, made from "main" with an empty argument list.
    const std::string frame = text(line, "frame").empty() ? "main" : text(line, "frame");
    // The call name is passed on as it stands, so mutated names reach the dispatcher besides the
    // three documented ones. The feature is fixed to "UI" and must match the one declared when the
    // application is made. "args" is passed with whatever type it has; only its absence is
    // replaced by an array.
    MVRPluginDispatcher::execSync(fuzz.app().frame(frame), "UI", call,
                                  line.value("args", Json::array()));
  } else {
    host(fuzz, line);
  }
  // Runs after every object line, even one that did nothing, so that work left by one line can
  // proceed before the next line starts.
  fuzz.settle();
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  FuzzApp::start();
  return 0;
}

extern "C" std::size_t LLVMFuzzerCustomMutator(std::uint8_t* data, std::size_t size,
                                               std::size_t maxSize, unsigned int seed) {
  // Changes the bytes in place and returns their new length, which libFuzzer requires to be no
  // more than maxSize.
  return mutator().mutate(data, size, maxSize, seed);
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The nested braces become objects because each inner list is a pair starting with a string:
  // {"UI": {"class": "NXUI", "extends": {"video": "NXNativeView"}}}. With one pair of braces
  // fewer, "extends" would turn into an array of two strings.
  FuzzApp fuzz(Json{{"UI", {{"class", "NXUI"}, {"extends", {{"video", "NXNativeView"}}}}}});
  // Shown before the first line is read, since calls that name no frame are made from "main".
  fuzz.app().context()->appWindow()->showFrame(fuzz.app().frame("main"));
  std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
  // All lines run in the same application, so state builds up and a later line can act on what an
  // earlier one left. The order of the lines is therefore part of the input.
  for (std::string text; std::getline(in, text);) step(fuzz, JSONReader::parse(text));
  return 0;
}
