/*
 * Escapes text byte by byte and undoes it. A multi-byte character outside the allowed set becomes
 * one escape for each of its bytes, so é (C3 A9) is written %C3%A9.
 */
#include "platform/foundation/PercentEncoding.h"

#include "platform/foundation/ASCIIText.h"
#include "platform/foundation/UTF8.h"

std::string PercentEncoding::encode(std::string_view text, const NSCharacterSet& allowed) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    if (allowed.characterIsMember(c)) {
      out.push_back(c);
      continue;
    }
    // Made unsigned first: a negative char shifted right would give a negative table index.
    const auto byte = static_cast<unsigned char>(c);
    out.push_back('%');
    out.push_back(kHex[byte >> 4]);
    out.push_back(kHex[byte & 0x0F]);
  }
  return out;
}

std::optional<std::string> PercentEncoding::decode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out.push_back(text[i]);
      continue;
    }
    // Both digits must be present: a final "%4" fails, while in "%41" the last index, 2, is below
    // the size, 3.
    if (i + 2 >= text.size()) return std::nullopt;
    const int high = ASCIIText::hexDigitValue(text[i + 1]);
    const int low = ASCIIText::hexDigitValue(text[i + 2]);
    if (high < 0 || low < 0) return std::nullopt;
    out.push_back(static_cast<char>(high * 16 + low));
    i += 2;
  }
  // Checked on the whole result, because one character's bytes may come from several escapes.
  if (!UTF8::isValid(out)) return std::nullopt;
  return out;
}

std::string PercentEncoding::fileURLWithPath(std::string_view path) {
  return "file://" + encode(path, NSCharacterSet::URLPathAllowedCharacterSet());
}
