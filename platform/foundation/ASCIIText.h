#pragma once

#include <string>
#include <string_view>

// Case and blank handling for protocol words (schemes, header names, type words): ASCII
// only, whatever the locale.
class ASCIIText {
 public:
  static std::string lowercased(std::string_view text);
  static bool equalsIgnoringCase(std::string_view a, std::string_view b);
  // Without the leading and trailing characters of `blanks`.
  static std::string_view trimmed(std::string_view text, std::string_view blanks = " \t");
};
