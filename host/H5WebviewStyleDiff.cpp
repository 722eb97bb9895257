/*
 * Compares two window style objects over a fixed list of layout keys and keeps the answer as one
 * flag.
 */
#include "host/H5WebviewStyleDiff.h"

#include "host/MVRStrings.h"
#include "platform/objc/ClassBuilder.h"

OBJC_IMPLEMENT(H5WebviewStyleDiff) {}

namespace {
// Returns a reference, so the fallback is a static null that outlives the call. A missing key
// therefore equals one set to null, and styles that are not an object count as having no keys.
const nlohmann::ordered_json& entry(const nlohmann::ordered_json& styles, const char* key) {
  static const nlohmann::ordered_json none;
  if (!styles.is_object()) return none;
  auto found = styles.find(key);
  return found == styles.end() ? none : *found;
}
}  // namespace

Ref<H5WebviewStyleDiff> H5WebviewStyleDiff::diffWithOldSytles_withNewStyle(const Json& first,
                                                                           const Json& second) {
  static constexpr const char* kLayoutKeys[] = {
      g_mvr_string_left,   g_mvr_string_top,   g_mvr_string_right,
      g_mvr_string_bottom, g_mvr_string_width, g_mvr_string_height,
      g_mvr_string_margin, g_mvr_string_dock,  g_mvr_string_position};
  auto diff = objc_new<H5WebviewStyleDiff>();
  for (const char* key : kLayoutKeys) {
    if (entry(first, key) != entry(second, key)) diff->hasLayoutChange_ = true;
  }
  return diff;
}
