#pragma once

#include <optional>
#include <string>
#include <string_view>

// Standard alphabet with padding, as the device's data encoding writes it.
class Base64 {
 public:
  static std::string encode(std::string_view bytes);
  // Appends the encoding to `out` (reserve first to encode without regrowth).
  static void append(std::string_view bytes, std::string& out);
  // Skips whitespace; answers nullopt for any other character outside the alphabet, a length
  // that is not whole groups of four, or padding anywhere but the end.
  static std::optional<std::string> decode(std::string_view text);
};
