/*
 * Holds the settings of a gallery pick: init lays down defaults and parsing replaces those for
 * which a JSON object has a usable value. A value of the wrong type is passed over or read as off
 * and does not fail the call. The order of the steps matters, as the save path is trimmed
 * according to the multiple flag parsed before it.
 */
#include "plugins/photo/NXGalleryOption.h"

#include <strings.h>

#include "host/MVRStrings.h"
#include "platform/objc/ClassBuilder.h"

OBJC_IMPLEMENT(NXGalleryOption) {}

namespace {
bool equalsIgnoringCase(const std::string& a, const char* b) {
  return ::strcasecmp(a.c_str(), b) == 0;
}
}  // namespace

Ref<NSObject> NXGalleryOption::init() {
  NXBaseOption::init();
  filters = 1;
  animation = true;
  multiple = false;
  editable = true;
  cropWidth = 0;
  cropHeight = 0;
  saveToAlbum = false;
  resize = true;
  quality = 80;
  compressMode = 2;
  videoCompress = false;
  return self();
}

Ref<NXGalleryOption> NXGalleryOption::optionWithJSON_withStaffRect(const Json& options,
                                                                   CGRect staff) {
  auto option = objc_new<NXGalleryOption>();
  option->parse_withStaffRect(options, staff);
  return option;
}

// Looks at the last path part only: "doc/a.jpg" names a file, while "doc/.hidden" (dot in front)
// and "doc/a." (nothing after the dot) do not.
bool NXGalleryOption::namesFile(const std::string& path) {
  if (path.empty() || path.back() == '/') return false;
  const auto slash = path.rfind('/');
  const std::string last = slash == std::string::npos ? path : path.substr(slash + 1);
  const auto dot = last.rfind('.');
  return dot != std::string::npos && dot > 0 && dot + 1 < last.size();
}

void NXGalleryOption::parse_withStaffRect(const Json& options, CGRect staff) {
  if (!options.is_object()) return;
  NXBaseOption::parse_withStaffRect(options, staff);
  permissionAlert = options.contains("permissionAlert") && boolValue(options["permissionAlert"]);
  if (options.contains("confirmText") && options["confirmText"].is_string()) {
    confirmText = options["confirmText"].get<std::string>();
  }
  parseCrop(options);
  if (options.contains("editable")) editable = boolValue(options["editable"]);
  if (options.contains("videoCompress")) videoCompress = boolValue(options["videoCompress"]);
  if (options.contains(g_mvr_string_animation)) {
    const Json& value = options[g_mvr_string_animation];
    if (value.is_number() || value.is_boolean() || value.is_string()) animation = boolValue(value);
  }
  if (options.contains("multiple")) {
    const Json& value = options["multiple"];
    // Stricter than animation above: a string such as "true" is not accepted here and gives false.
    multiple = (value.is_number() || value.is_boolean()) && boolValue(value);
  }
  parseSizeType(options);
  // Several pictures cannot share one file name, so only the folder is kept: "doc/a.jpg" becomes
  // "doc/" and a bare "a.jpg" becomes "/".
  if (multiple && savePath && namesFile(*savePath)) {
    const auto slash = savePath->rfind('/');
    savePath = slash == std::string::npos ? std::string("/") : savePath->substr(0, slash + 1);
  }
  // Applies to any parsed object without a numeric or boolean maximum, replacing whatever the
  // field held.
  maximum = 9;
  if (options.contains("maximum") &&
      (options["maximum"].is_number() || options["maximum"].is_boolean())) {
    maximum = integerValue(options["maximum"]);
  }
  if (options.contains("selected") && options["selected"].is_array()) {
    selected.clear();
    for (const Json& entry : options["selected"]) {
      if (entry.is_string()) selected.push_back(entry.get<std::string>());
    }
  }
  if (options.contains(g_mvr_string_filter) && options[g_mvr_string_filter].is_string()) {
    const std::string filter = options[g_mvr_string_filter].get<std::string>();
    // Case is ignored, and an unknown word leaves filters as it was.
    if (equalsIgnoringCase(filter, g_mvr_string_none)) {
      filters = 0;
    } else if (equalsIgnoringCase(filter, g_mvr_string_video)) {
      filters = 2;
    }
  }
}
