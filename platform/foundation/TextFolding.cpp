#include "platform/foundation/TextFolding.h"

#include <unicode/datefmt.h>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <memory>
#include <unordered_map>

namespace {
// Bytes of the UTF-8 character starting at `at` (1 for a stray byte).
std::size_t characterLength(std::string_view text, std::size_t at) {
  const auto lead = static_cast<unsigned char>(text[at]);
  std::size_t length = lead < 0xC0 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
  return std::min(length, text.size() - at);
}
}  // namespace

// Decomposition, mark removal and case folding all act on one character at a time (the
// canonical reordering NFD also does only moves marks, which are dropped), so each character
// is folded once through ICU and remembered by the thread.
std::string TextFolding::fold(std::string_view text) {
  std::string folded;
  folded.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    const auto lead = static_cast<unsigned char>(text[at]);
    if (lead < 0x80) {
      folded += lead >= 'A' && lead <= 'Z' ? static_cast<char>(lead - 'A' + 'a')
                                           : static_cast<char>(lead);
      ++at;
      continue;
    }
    UChar32 c = 0;
    int32_t next = static_cast<int32_t>(at);
    U8_NEXT(reinterpret_cast<const uint8_t*>(text.data()), next, static_cast<int32_t>(text.size()),
            c);
    at = static_cast<std::size_t>(next);
    appendFoldedCharacter(folded, c < 0 ? 0xFFFD : static_cast<char32_t>(c));
  }
  return folded;
}

void TextFolding::appendFoldedCharacter(std::string& out, char32_t c) {
  // Bounded: a text may bring every character there is.
  constexpr std::size_t kRemembered = 4096;
  thread_local std::unordered_map<char32_t, std::string> folded;
  auto found = folded.find(c);
  if (found != folded.end()) {
    out += found->second;
    return;
  }
  UErrorCode status = U_ZERO_ERROR;
  const icu::Normalizer2* nfd = icu::Normalizer2::getNFDInstance(status);
  const icu::UnicodeString source(static_cast<UChar32>(c));
  icu::UnicodeString decomposed = U_SUCCESS(status) ? nfd->normalize(source, status) : source;
  if (U_FAILURE(status)) decomposed = source;
  icu::UnicodeString bare;
  for (int32_t i = 0; i < decomposed.length();) {
    const UChar32 part = decomposed.char32At(i);
    if (u_charType(part) != U_NON_SPACING_MARK) bare.append(part);
    i += U16_LENGTH(part);
  }
  std::string text;
  bare.foldCase(U_FOLD_CASE_DEFAULT).toUTF8String(text);
  out += text;
  if (folded.size() >= kRemembered) folded.clear();
  folded.emplace(c, std::move(text));
}

bool TextFolding::like(std::string_view text, std::string_view pattern) {
  std::size_t t = 0;
  std::size_t p = 0;
  std::size_t starPattern = std::string_view::npos;
  std::size_t starText = 0;
  while (t < text.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      starPattern = p++;
      starText = t;
    } else if (p < pattern.size() && pattern[p] == '?') {
      ++p;
      t += characterLength(text, t);
    } else if (p < pattern.size() && pattern[p] == text[t]) {
      ++p;
      ++t;
    } else if (starPattern != std::string_view::npos) {
      // The last star takes one more character; earlier stars never need to.
      p = starPattern + 1;
      starText += characterLength(text, starText);
      t = starText;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

bool TextFolding::contains(std::string_view text, std::string_view part) {
  return text.find(part) != std::string_view::npos;
}

std::string TextFolding::localizedDateDescription(double seconds) {
  std::unique_ptr<icu::DateFormat> format(
      icu::DateFormat::createDateTimeInstance(icu::DateFormat::kFull, icu::DateFormat::kFull));
  if (!format) return "";
  icu::UnicodeString written;
  format->format(seconds * 1000.0, written);
  std::string text;
  written.toUTF8String(text);
  return text;
}
