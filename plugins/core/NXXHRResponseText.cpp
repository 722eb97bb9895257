#include "plugins/core/NXXHRResponseText.h"

#include <array>

namespace {

// The escape of a control character, quote or backslash. Everything else, non-ASCII text and
// 0x7F included, the writer keeps as it is.
const char* escapeFor(unsigned char byte) {
  static const std::array<std::string, 32> controls = [] {
    static constexpr char kHex[] = "0123456789abcdef";
    std::array<std::string, 32> table;
    for (int c = 0; c < 32; ++c) table[c] = std::string("\\u00") + kHex[c >> 4] + kHex[c & 15];
    table['\b'] = "\\b";
    table['\t'] = "\\t";
    table['\n'] = "\\n";
    table['\f'] = "\\f";
    table['\r'] = "\\r";
    return table;
  }();
  if (byte < 32) return controls[byte].c_str();
  return byte == '"' ? "\\\"" : "\\\\";
}

constexpr std::array<bool, 256> kNeedsEscape = [] {
  std::array<bool, 256> table{};
  for (int c = 0; c < 32; ++c) table[c] = true;
  table['"'] = table['\\'] = true;
  return table;
}();

}  // namespace

void NXXHRResponseText::append(std::string_view bytes) {
  decoder_.append(bytes);
  const std::string& decoded = decoder_.decodedText();
  appendEscaped(std::string_view(decoded).substr(escapedLength_), escaped_);
  escapedLength_ = decoded.size();
}

void NXXHRResponseText::appendEscaped(std::string_view text, std::string& out) {
  std::size_t plainStart = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (!kNeedsEscape[byte]) continue;
    out.append(text, plainStart, i - plainStart);
    out.append(escapeFor(byte));
    plainStart = i + 1;
  }
  out.append(text, plainStart);
}
