/*
 * Fills a player's option record from a page's JSON dictionary. initWithOptions goes through the
 * options one by one with the host's parameter reader, and key() picks the spelling for the kind
 * of page. Most flags pass the field's present value as the fallback, a few pass a fixed one, and
 * lists or dictionaries of the wrong type become null JSON. The view reuses objectFitFromObject
 * when the page changes that option later.
 */
#include "plugins/media/video/H5VideoPlaySetting.h"

#include "host/NXPluginParamHelper.h"
#include "platform/objc/ClassBuilder.h"

OBJC_IMPLEMENT(H5VideoPlaySetting) {}

namespace {

using Reader = NXPluginParamHelper;
using Json = nlohmann::ordered_json;

// A missing key and a JSON null both give nullopt, so callers can tell "not given" from an empty
// text.
std::optional<std::string> optionalString(const Json& options, const std::string& key) {
  if (!options.contains(key) || options.at(key).is_null()) return std::nullopt;
  return Reader::getStringValueInDict_forKey(options, key);
}

}  // namespace

H5VideoPlaySetting::H5VideoPlaySetting(bool nativePage) : nativePage_(nativePage) {
  // The one default that depends on the kind of page; the other fields start from their
  // initialisers in the class.
  isShowLoading = !nativePage;
}

Ref<H5VideoPlaySetting> H5VideoPlaySetting::settingWithOptions(const Json& options) {
  Ref<H5VideoPlaySetting> setting = objc_new<H5VideoPlaySetting>();
  setting->initWithOptions(options);
  return setting;
}

long H5VideoPlaySetting::directionFromObject(const Json& value) {
  if (value.is_string() && value.get_ref<const std::string&>().empty()) return 2;
  // -1 is the fallback for a value that does not read as a number, and it ends as 2 like other
  // unknown degrees. So 90 gives 1, and 270 gives 2.
  const long degrees = Reader::getIntValue_defalut(value, -1);
  if (degrees == 0) return 0;
  return degrees == 90 ? 1 : 2;
}

long H5VideoPlaySetting::objectFitFromObject(const Json& value) {
  static const Json map = {{"contain", 0}, {"fill", 1}, {"cover", 2}};
  return Reader::getEnumValue_inMap_defautValue(value, map, 0);
}

void H5VideoPlaySetting::initWithOptions(const Json& options) {
  if (!options.is_object() || options.empty()) return;
  // Both spellings are passed in and key() uses one of them, so a key in the other page kind's
  // spelling is not seen.
  const auto flag = [&](const char* kebab, const char* camel, bool fallback) {
    return Reader::getBoolValueInDict_forKey_defalut(options, key(kebab, camel), fallback);
  };
  url = optionalString(options, "src");
  initialTime =
      Reader::getFloatValueInDict_forKey_defalut(options, key("initial-time", "initialTime"), 0);
  duration = Reader::getFloatValueInDict_forKey_defalut(options, "duration", 0);
  isShowControls = flag("controls", "controls", isShowControls);
  enableDanmu = flag("enable-danmu", "enableDanmu", enableDanmu);
  isAutoplay = flag("autoplay", "autoplay", isAutoplay);
  isShowDanmuBtn = flag("danmu-btn", "danmuBtn", false);
  // The fallback is fixed at true, not the present value. A native-rendered page's record starts
  // at false and turns true once it reads a non-empty dictionary without this key.
  isShowLoading = flag("show-loading", "showLoading", true);
  const Json list =
      Reader::getArrayValueInDict_forKey_defalut(options, key("danmu-list", "danmuList"), nullptr);
  // After this the list is either an array or null, so readers need no other case.
  danmuList = list.is_array() ? list : Json();
  isLoop = flag("loop", "loop", isLoop);
  isMuted = flag("muted", "muted", isMuted);
  isEnablePageGesture = flag("page-gesture", "pageGesture", isEnablePageGesture);
  // A missing direction is still converted, as null, so the field's earlier value is not kept.
  direction = directionFromObject(options.contains("direction") ? options.at("direction") : Json());
  isShowProgress = flag("show-progress", "showProgress", isShowProgress);
  isShowFullscreenBtn = flag("show-fullscreen-btn", "showFullscreenBtn", isShowFullscreenBtn);
  isShowPlayBtn = flag("show-play-btn", "showPlayBtn", isShowPlayBtn);
  isShowMuteBtn = flag("show-mute-btn", "showMuteBtn", isShowMuteBtn);
  isShowCenterPlayBtn = flag("show-center-play-btn", "showCenterPlayBtn", isShowCenterPlayBtn);
  isEnableProgressGesture =
      flag("enable-progress-gesture", "enableProgressGesture", isEnableProgressGesture);
  const Json header = Reader::getJSONValueInDict_forKey(options, "header");
  headers = header.is_object() ? header : Json();
  const Json raw = Reader::getArrayValueInDict_forKey_defalut(options, "advanced", nullptr);
  advanced = raw.is_array() ? raw : Json();
  enablePlayGesture = flag("enable-play-gesture", "enablePlayGesture", enablePlayGesture);
  readObjectFit(options);
  poster = optionalString(options, "poster");
  if (!nativePage_) position = optionalString(options, "position");
  vslideGestureInFullscreen =
      flag("vslide-gesture-in-fullscreen", "vslideGestureInFullscreen", vslideGestureInFullscreen);
  title = Reader::getStringValueInDict_forKey_defalut(options, "title", "");
}

void H5VideoPlaySetting::readObjectFit(const Json& options) {
  // When an ordinary page gives both spellings, "object-fit" wins. With neither, the field keeps
  // its value.
  if (!nativePage_ && options.contains("object-fit")) {
    objectFit = objectFitFromObject(options.at("object-fit"));
  } else if (options.contains("objectFit")) {
    objectFit = objectFitFromObject(options.at("objectFit"));
  }
}
