/*
 * Turns a page's options object into a type and a duration, starting from the defaults and
 * replacing only what the object gives in a known form.
 */
#include "plugins/ui/NXNVAnimationOptions.h"

#include "host/MVRStrings.h"
#include "host/NXPluginParamHelper.h"
#include "platform/foundation/ASCIIText.h"

NXNVAnimationOptions NXNVAnimationOptions::optionsWithJSON(const nlohmann::ordered_json& options) {
  NXNVAnimationOptions result;
  if (!options.is_object()) return result;
  const auto word = options.find(g_mvr_string_type);
  if (word != options.end() && word->is_string()) {
    const std::string& text = word->get_ref<const std::string&>();
    // A word that matches none of the three leaves the default type.
    if (ASCIIText::equalsIgnoringCase(text, "pop-out")) {
      result.type = kUncover;
    } else if (ASCIIText::equalsIgnoringCase(text, g_mvr_string_slide_in_right)) {
      result.type = kSlideIn;
    } else if (ASCIIText::equalsIgnoringCase(text, g_mvr_string_slide_out_right)) {
      result.type = kSlideOut;
    }
  }
  // Pages give milliseconds: 450 becomes 0.45, and a missing duration becomes 300 / 1000 = 0.3.
  result.duration =
      NXPluginParamHelper::getFloatValueInDict_forKey_defalut(options, g_mvr_string_duration, 300) /
      1000;
  return result;
}
