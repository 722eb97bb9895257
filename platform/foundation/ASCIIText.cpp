/*
 * Folds case, trims and reads hex digits by comparing single bytes with fixed ranges, so bytes
 * outside ASCII are left unchanged.
 */
#include "platform/foundation/ASCIIText.h"

#include <algorithm>

namespace {
char lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}
}  // namespace

std::string ASCIIText::lowercased(std::string_view text) {
  std::string result(text);
  std::transform(result.begin(), result.end(), result.begin(), lower);
  return result;
}

bool ASCIIText::equalsIgnoringCase(std::string_view a, std::string_view b) {
  // Giving both ends makes texts of different lengths unequal without reading past the shorter
  // one.
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](char x, char y) { return lower(x) == lower(y); });
}

// The result points into `text` and must not outlive its characters. For " ab " the first kept
// index is 1 and the last 2, giving length 2.
std::string_view ASCIIText::trimmed(std::string_view text, std::string_view blanks) {
  const std::size_t first = text.find_first_not_of(blanks);
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

int ASCIIText::hexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}
