/*
 * Prepares names and keywords for a full-text index so that both sides are cut alike. A small
 * UTF-8 decoder feeds the character tests; indexText() spaces out CJK characters for storage, and
 * matchExpression() splits a keyword with words() and spaces its CJK words the same way. A change
 * to the spacing or the CJK ranges therefore needs existing text to be indexed again.
 */
#include "platform/location/CLSearchText.h"

namespace {
// Decodes one UTF-8 character at `at`, advancing it; a broken byte counts as itself.
char32_t next(std::string_view text, std::size_t& at) {
  const auto lead = static_cast<unsigned char>(text[at]);
  int length = lead < 0x80         ? 1
               : (lead >> 5) == 6  ? 2
               : (lead >> 4) == 14 ? 3
               : (lead >> 3) == 30 ? 4
                                   : 1;
  // A character cut off by the end of the text is taken as one byte, so the loop below cannot read
  // past the end.
  if (at + length > text.size()) length = 1;
  // The mask strips the length bits: for the bytes E5 92 96 the lead gives 5, and two shifts by
  // six bits build U+5496.
  char32_t value = length == 1 ? lead : lead & (0x7F >> length);
  for (int i = 1; i < length; ++i)
    value = (value << 6) | (static_cast<unsigned char>(text[at + i]) & 0x3F);
  at += length;
  return value;
}

bool isCJK(char32_t c) {
  return (c >= 0x3040 && c <= 0x30FF) || (c >= 0x3400 && c <= 0x9FFF) ||
         (c >= 0xAC00 && c <= 0xD7AF) || (c >= 0xF900 && c <= 0xFAFF) ||
         (c >= 0x20000 && c <= 0x2FFFF);
}

bool isWordCharacter(char32_t c) {
  if (c < 0x80) return (c >= '0' && c <= '9') || ((c | 0x20) >= 'a' && (c | 0x20) <= 'z');
  return c >= 0xC0 && !(c >= 0x2000 && c <= 0x2BFF) && !(c >= 0x3000 && c <= 0x303F) &&
         !(c >= 0xFF00 && c <= 0xFF20);
}

void quote(std::string& out, std::string_view word) {
  out += '"';
  for (char c : word) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
}
}  // namespace

std::string CLSearchText::indexText(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 16);
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t start = at;
    const bool cjk = isCJK(next(text, at));
    if (cjk) out += ' ';
    out.append(text.substr(start, at - start));
    if (cjk) out += ' ';
  }
  return out;
}

std::vector<std::string> CLSearchText::words(std::string_view keyword) {
  std::vector<std::string> words;
  std::string word;
  bool wordIsCJK = false;
  auto close = [&] {
    if (!word.empty() && words.size() < kMaxWords) words.push_back(std::move(word));
    word.clear();
  };
  for (std::size_t at = 0; at < keyword.size();) {
    const std::size_t start = at;
    const char32_t c = next(keyword, at);
    const bool cjk = isCJK(c);
    if (!cjk && !isWordCharacter(c)) {
      close();
      continue;
    }
    // A change of script ends a word too: "咖啡bar" gives "咖啡" and "bar".
    if (!word.empty() && cjk != wordIsCJK) close();
    wordIsCJK = cjk;
    word.append(keyword.substr(start, at - start));
  }
  close();
  return words;
}

std::string CLSearchText::matchExpression(std::string_view keyword) {
  std::string expression;
  for (const std::string& word : words(keyword)) {
    if (!expression.empty()) expression += ' ';
    std::size_t first = 0;
    const bool cjk = isCJK(next(word, first));
    // The keyword "咖啡 caf" becomes " 咖  啡 " as a quoted phrase, then "caf" quoted with a star.
    quote(expression, cjk ? indexText(word) : word);
    if (!cjk) expression += '*';
  }
  return expression;
}
