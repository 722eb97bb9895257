#pragma once

#include <string>
#include <string_view>

// Case, blanks and hex digits of protocol words (schemes, header names, type words, escapes):
// ASCII only, whatever the locale.
class ASCIIText {
 public:
  static std::string lowercased(std::string_view text);
  static bool equalsIgnoringCase(std::string_view a, std::string_view b);
  // Without the leading and trailing characters of `blanks`.
  static std::string_view trimmed(std::string_view text, std::string_view blanks = " \t");
  // 0...15 for a hexadecimal digit of either case, -1 for any other character.
  static int hexDigitValue(char c);
};
