// What a page gives a video player: each input line is its options ({"options": {...}, "native":
// BOOL} makes a new player), a run-time option ({"set": KEY, "value": V}), a comment
// ({"danmaku": {...}}) or a seek ({"seek": V}). No line plays, so no source is opened.
#include <sstream>

#include "platform/foundation/JSONReader.h"
#include "plugins/media/video/H5VideoPlayView.h"
#include "plugins/media/video/WXH5VideoPlayView.h"
#include "tests/fuzz/FuzzApp.h"
#include "tests/fuzz/FuzzTarget.h"
#include "tests/fuzz/JsonMutator.h"

namespace {
using Json = nlohmann::ordered_json;

// The word list is built on the first call and kept for the whole process, so later mutations
// reuse it.
const JsonMutator& mutator() {
  static const JsonMutator instance([] {
    std::vector<Json> words;
    for (const char* word :
         {"options",   "native",    "set",      "value",         "danmaku",    "seek",
          "src",       "header",    "advanced", "type",          "key",        "format",
          "codec",     "sws",       "player",   "User-Agent",    "object-fit", "objectFit",
          "cover",     "direction", "duration", "initialTime",   "danmu-list", "text",
          "color",     "time",      "muted",    "show-progress", "poster",     "rtsp://h/x",
          "/tmp/x.mp4"})
      words.emplace_back(word);
    return words;
  }());
  return instance;
}

// A missing "options" gives null settings. The conditional yields a temporary copy in both cases,
// and binding it to the const reference keeps it alive until the function returns.
Ref<H5VideoPlayView> make(const Json& line) {
  const Json& options = line.contains("options") ? line["options"] : Json();
  const auto native = line.find("native");
  // The type is tested before get<bool>(), which throws on anything but a boolean. So {"native":
  // 1} makes the plain player and only a literal true makes the native one.
  if (native != line.end() && native->is_boolean() && native->get<bool>()) {
    Ref<WXH5VideoPlayView> view = objc_new<WXH5VideoPlayView>();
    view->creatWithFrame_withSetting_withStyles(
        {{0, 0}, {320, 180}}, WXH5VideoPlaySetting::settingWithOptions(options), Json::object());
    return view;
  }
  Ref<H5VideoPlayView> view = objc_new<H5VideoPlayView>();
  view->initWithFrame_withSetting_withStyles(
      {{0, 0}, {320, 180}}, H5VideoPlaySetting::settingWithOptions(options), Json::object());
  return view;
}

// One line does one thing, chosen in this order: options, set, danmaku, seek. A key of the wrong
// type falls through, so {"set": 5, "seek": 3} seeks to 3.
void step(FuzzApp& fuzz, Ref<H5VideoPlayView>& view, const Json& line) {
  // Anything but an object is dropped here, since without a player yet even a bare number would
  // otherwise build one.
  if (!line.is_object()) return;
  // The first object line makes a player whatever its keys are, and its other keys are not
  // applied: an opening {"seek": 5} only creates one with null settings. A later "options" line
  // destroys the old player before replacing it.
  if (line.contains("options") || view == nullptr) {
    if (view != nullptr) view->destroy();
    view = make(line);
  } else if (line.contains("set") && line["set"].is_string()) {
    view->setControlValue_forKey(line.value("value", Json()), line["set"].get<std::string>());
  } else if (line.contains("danmaku")) {
    // The same comment goes through both entry points, one after the other on the same player.
    view->sendDanmaku(line["danmaku"]);
    view->__sendDanmaku(line["danmaku"]);
  } else if (line.contains("seek") && line["seek"].is_number()) {
    // A double beyond the range of float has no defined conversion, so the value is bounded first:
    // 1e300 becomes 1e9, which a float holds exactly.
    view->seek(static_cast<float>(std::clamp(line["seek"].get<double>(), -1e9, 1e9)));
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
  FuzzApp fuzz(Json::object());
  Ref<H5VideoPlayView> view;
  std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
  for (std::string text; std::getline(in, text);) step(fuzz, view, JSONReader::parse(text));
  // The last player is destroyed while the application still exists, as fuzz outlives this call.
  // An input without any object line leaves no player to destroy.
  if (view != nullptr) view->destroy();
  return 0;
}
