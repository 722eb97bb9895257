#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/PlistLibrary.h"

// What the legacy storage readers need of libplist: an owned parse of XML or binary bytes,
// and the text of a string node.
class PlistNode {
 public:
  struct Deleter {
    void operator()(plist_t node) const { PlistLibrary::api().plist_free(node); }
  };
  using Owned = std::unique_ptr<void, Deleter>;

  // Null when the bytes hold no property list. Callers bound the size first.
  static Owned parse(std::string_view bytes);
  // nullopt unless the node is a string.
  static std::optional<std::string> text(plist_t node);
};
