#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/NSCharacterSet.h"

// Percent-escapes of UTF-8 text, as the device's string methods make and undo them.
class PercentEncoding {
 public:
  // Escapes every byte outside `allowed` as %XX with upper-case hex.
  static std::string encode(std::string_view text, const NSCharacterSet& allowed);
  // Answers nullopt for a malformed escape or a result that is not valid UTF-8.
  static std::optional<std::string> decode(std::string_view text);
  // The "file://" URL of an absolute path, the path escaped as a URL path.
  static std::string fileURLWithPath(std::string_view path);
};
