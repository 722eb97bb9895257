/*
 * Reads both texts through one lookup, so a number under "label" leaves only the label unset, and
 * an empty object still gives a bubble.
 */
#include "plugins/location/pagemap/NXMapBubble.h"

OBJC_IMPLEMENT(NXMapBubble) {}

Ref<NXMapBubble> NXMapBubble::bubbleWithJSON(const Json& object) {
  if (!object.is_object()) return nullptr;
  auto bubble = objc_new<NXMapBubble>();
  auto text = [&](const char* key) -> std::optional<std::string> {
    auto found = object.find(key);
    if (found == object.end() || !found->is_string()) return std::nullopt;
    return found->get<std::string>();
  };
  bubble->label_ = text("label");
  bubble->icon_ = text("icon");
  return bubble;
}
