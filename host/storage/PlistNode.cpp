/*
 * Parses property-list bytes into an owned libplist tree and copies the text of string nodes out
 * of it; parse loads the library, and text counts on that having happened.
 */
#include "host/storage/PlistNode.h"

#include <cstdint>

PlistNode::Owned PlistNode::parse(std::string_view bytes) {
  if (PlistLibrary::load() == nullptr) return Owned();
  plist_t root = nullptr;
  PlistLibrary::api().plist_from_memory(bytes.data(), static_cast<uint32_t>(bytes.size()), &root);
  // A failed parse leaves root null, giving an empty owner whose deleter does not run.
  return Owned(root);
}

std::optional<std::string> PlistNode::text(plist_t node) {
  if (node == nullptr || PlistLibrary::api().plist_get_node_type(node) != PLIST_STRING)
    return std::nullopt;
  uint64_t length = 0;
  const char* text = PlistLibrary::api().plist_get_string_ptr(node, &length);
  return text == nullptr ? std::string() : std::string(text, length);
}
