#include "platform/foundation/TextFolding.h"

#include <unicode/utf16.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <array>
#include <unordered_map>

#include "platform/foundation/IcuLibrary.h"

namespace {
// Room for one character's decomposition (four code points at most) and for its case folding
// (three times as long at most), in UTF-16 units.
constexpr int32_t kRoom = 32;

// Bytes of the UTF-8 character starting at `at` (1 for a stray byte).
std::size_t characterLength(std::string_view text, std::size_t at) {
  const auto lead = static_cast<unsigned char>(text[at]);
  std::size_t length = lead < 0xC0 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
  return std::min(length, text.size() - at);
}

std::string utf8Of(char32_t c) {
  std::array<uint8_t, U8_MAX_LENGTH> bytes{};
  int32_t length = 0;
  U8_APPEND_UNSAFE(bytes.data(), length, static_cast<UChar32>(c));
  return std::string(reinterpret_cast<const char*>(bytes.data()), static_cast<std::size_t>(length));
}

// UTF-16 to UTF-8 (three bytes a unit at most); false when the text does not convert.
bool appendUTF8(const IcuLibrary& icu, const UChar* text, int32_t length, std::string& out) {
  const std::size_t start = out.size();
  out.resize(start + static_cast<std::size_t>(length) * 3);
  int32_t written = 0;
  UErrorCode status = U_ZERO_ERROR;
  icu.u_strToUTF8(out.data() + start, length * 3, &written, text, length, &status);
  out.resize(U_SUCCESS(status) ? start + static_cast<std::size_t>(written) : start);
  return U_SUCCESS(status);
}

// One character decomposed (NFD), its combining marks dropped, the rest case folded; the
// character as it is when ICU cannot do it.
std::string foldedByIcu(const IcuLibrary& icu, char32_t c) {
  std::array<UChar, 2> source{};
  int32_t sourceLength = 0;
  U16_APPEND_UNSAFE(source.data(), sourceLength, static_cast<UChar32>(c));
  UErrorCode status = U_ZERO_ERROR;
  const UNormalizer2* nfd = icu.unorm2_getNFDInstance(&status);
  std::array<UChar, kRoom> decomposed{};
  int32_t length = U_SUCCESS(status) ? icu.unorm2_normalize(nfd, source.data(), sourceLength,
                                                            decomposed.data(), kRoom, &status)
                                     : 0;
  if (U_FAILURE(status)) {
    std::copy_n(source.data(), sourceLength, decomposed.data());
    length = sourceLength;
  }
  std::array<UChar, kRoom> bare{};
  int32_t bareLength = 0;
  for (int32_t i = 0; i < length;) {
    UChar32 part = 0;
    U16_NEXT(decomposed.data(), i, length, part);
    if (icu.u_charType(part) != U_NON_SPACING_MARK)
      U16_APPEND_UNSAFE(bare.data(), bareLength, part);
  }
  std::array<UChar, kRoom * 3> folded{};
  status = U_ZERO_ERROR;
  const int32_t foldedLength =
      icu.u_strFoldCase(folded.data(), static_cast<int32_t>(folded.size()), bare.data(), bareLength,
                        U_FOLD_CASE_DEFAULT, &status);
  std::string text;
  if (U_SUCCESS(status) && appendUTF8(icu, folded.data(), foldedLength, text)) return text;
  return utf8Of(c);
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
  const IcuLibrary* icu = IcuLibrary::load();
  std::string text = icu != nullptr ? foldedByIcu(*icu, c) : utf8Of(c);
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
  const IcuLibrary* icu = IcuLibrary::load();
  if (icu == nullptr) return "";
  UErrorCode status = U_ZERO_ERROR;
  // The default locale and time zone.
  UDateFormat* format =
      icu->udat_open(UDAT_FULL, UDAT_FULL, nullptr, nullptr, -1, nullptr, -1, &status);
  if (U_FAILURE(status) || format == nullptr) return "";
  std::array<UChar, 256> written{};
  const int32_t length = icu->udat_format(format, seconds * 1000.0, written.data(),
                                          static_cast<int32_t>(written.size()), nullptr, &status);
  icu->udat_close(format);
  std::string text;
  if (U_SUCCESS(status)) appendUTF8(*icu, written.data(), length, text);
  return text;
}
