/*
 * Turns the page's JSON options for a photo or video capture into typed fields. A new option
 * starts from the defaults set in init; parseCamera then goes through the known keys, and a
 * missing or wrongly typed value leaves the default in place instead of failing the call. A
 * popover position is parsed apart, with a flag that tells whether it can be used.
 */
#include "plugins/photo/NXCameraOption.h"

#include <cmath>

#include "host/MVRStrings.h"
#include "host/NXPluginParamHelper.h"
#include "platform/objc/ClassBuilder.h"

OBJC_IMPLEMENT(NXCameraOption) {}

Ref<NSObject> NXCameraOption::init() {
  NXBaseOption::init();
  encodingType = 1;
  cameraDevice = 0;
  resolution = 4;
  rect = CGRect{};
  rectValid = false;
  cropWidth = 0;
  cropHeight = 0;
  saveToAlbum = false;
  resize = true;
  quality = 80;
  videoCompress = true;
  compressMode = 1;
  return self();
}

Ref<NXCameraOption> NXCameraOption::optionWithJSON(const Json& options) {
  auto option = objc_new<NXCameraOption>();
  if (options.is_object()) option->parseCamera(options);
  return option;
}

void NXCameraOption::parseCamera(const Json& options) {
  static const std::pair<const char*, long> kResolutions[] = {
      {"640*480", 3}, {"1280*720", 4}, {"960*540", 5}, {"high", 0}, {"medium", 1}, {"low", 2}};
  if (options.contains("resolution") && options["resolution"].is_string()) {
    for (const auto& [text, value] : kResolutions) {
      // An unknown text matches no row, so resolution keeps its default 4, the same value
      // "1280*720" gives.
      if (options["resolution"] == text) resolution = value;
    }
  }
  parseCrop(options);
  if (options.contains("videoCompress")) videoCompress = boolValue(options["videoCompress"]);
  parseSizeType(options);
  if (options.contains("format") && options["format"].is_string()) {
    if (options["format"] == g_mvr_string_png) encodingType = 0;
    if (options["format"] == g_mvr_string_jpg) encodingType = 1;
  }
  if (options.contains(g_mvr_string_filename) && options[g_mvr_string_filename].is_string()) {
    savePath = options[g_mvr_string_filename].get<std::string>();
  }
  if (options.contains("index")) {
    const Json& index = options["index"];
    // Both 2 and "2" select device 1; any other index keeps device 0.
    if ((index.is_string() || index.is_number()) && integerValue(index) == 2) cameraDevice = 1;
  }
  const double duration =
      NXPluginParamHelper::getFloatValueInDict_forKey_defalut(options, "videoMaximumDuration", 0);
  // Tested before narrowing, because converting a double outside the float range is undefined.
  // NaN, infinity and magnitudes from 1e30 up become 0.
  videoMaximumDuration =
      std::isfinite(duration) && std::abs(duration) < 1e30 ? static_cast<float>(duration) : 0.0f;
  if (options.contains(g_mvr_string_popover) && options[g_mvr_string_popover].is_object()) {
    parsePopover(options[g_mvr_string_popover]);
  }
}

void NXCameraOption::parsePopover(const Json& popover) {
  rectValid = true;
  const char* keys[] = {g_mvr_string_left, g_mvr_string_top, g_mvr_string_width,
                        g_mvr_string_height};
  double values[4] = {};
  for (int i = 0; i < 4; ++i) {
    auto found = popover.find(keys[i]);
    if (found != popover.end() && found->is_number()) {
      values[i] = static_cast<double>(integerValue(*found));
    } else {
      // One missing or non-numeric side spoils the whole rectangle, though the others are still
      // read: without a height, rect ends with height 0 and rectValid false.
      rectValid = false;
    }
  }
  rect = CGRect{{values[0], values[1]}, {values[2], values[3]}};
}
