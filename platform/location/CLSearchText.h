#pragma once

#include <string>
#include <string_view>
#include <vector>

// The words of the map's full-text index. SQLite's unicode61 tokenizer keeps a run of CJK
// characters as one word, so a name is indexed with each CJK character standing alone; a
// search then asks for those characters in a row. Other words match by prefix.
class CLSearchText {
 public:
  // Keywords past this many words are cut: every word costs the index a look-up.
  static constexpr std::size_t kMaxWords = 16;

  // The text to index: each CJK character apart, other text unchanged.
  static std::string indexText(std::string_view text);
  // The words of a keyword: runs of letters and digits, each CJK run one word.
  static std::vector<std::string> words(std::string_view keyword);
  // An FTS5 query of quoted phrases (a CJK run as a phrase of its characters, any other word
  // as a prefix), all required. Empty when the keyword has no word. The keyword never becomes
  // query syntax: quotes are doubled inside the phrases.
  static std::string matchExpression(std::string_view keyword);
};
