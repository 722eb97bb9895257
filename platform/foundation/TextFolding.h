// Comparisons that ignore case and diacritics, as the device's "[cd]" predicates do: a text is
// folded once (canonical decomposition, combining marks dropped, case folded) and folded
// texts are then compared byte by byte.
#pragma once

#include <string>
#include <string_view>

class TextFolding {
 public:
  // UTF-8 in, UTF-8 out; ill-formed bytes become U+FFFD. ASCII takes a fast path.
  static std::string fold(std::string_view text);
  // Whole-text match of a folded pattern: '*' any run of characters, '?' one character.
  // Greedy with one remembered star, so linear in the text for each pattern position: it
  // never backtracks past the last star.
  static bool like(std::string_view foldedText, std::string_view foldedPattern);
  static bool contains(std::string_view foldedText, std::string_view foldedPart);
  // A date (seconds since 1970) as the current locale writes it in full, in the current zone.
  static std::string localizedDateDescription(double seconds);
};
