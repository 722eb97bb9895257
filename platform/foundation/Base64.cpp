#include "platform/foundation/Base64.h"

#include <array>
#include <cstdint>

namespace {

constexpr std::string_view kAlphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr int kInvalid = -1;
constexpr int kWhitespace = -2;
constexpr int kPad = -3;

constexpr std::array<int, 256> makeDecodeTable() {
  std::array<int, 256> table{};
  table.fill(kInvalid);
  for (std::size_t i = 0; i < kAlphabet.size(); ++i) {
    table[static_cast<unsigned char>(kAlphabet[i])] = static_cast<int>(i);
  }
  for (unsigned char c : {' ', '\t', '\r', '\n', '\f', '\v'}) table[c] = kWhitespace;
  table['='] = kPad;
  return table;
}

constexpr std::array<int, 256> kDecode = makeDecodeTable();

void appendGroup(std::string& out, std::uint32_t bits, std::size_t bytes) {
  for (std::size_t i = 0; i < 4; ++i) {
    out.push_back(i <= bytes ? kAlphabet[(bits >> (18 - 6 * i)) & 0x3F] : '=');
  }
}

}  // namespace

std::string Base64::encode(std::string_view bytes) {
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    const std::size_t n = std::min<std::size_t>(3, bytes.size() - i);
    std::uint32_t bits = 0;
    for (std::size_t k = 0; k < 3; ++k) {
      const std::uint32_t byte = k < n ? static_cast<unsigned char>(bytes[i + k]) : 0;
      bits |= byte << (16 - 8 * k);
    }
    appendGroup(out, bits, n);
  }
  return out;
}

std::optional<std::string> Base64::decode(std::string_view text) {
  std::string symbols;
  symbols.reserve(text.size());
  for (unsigned char c : text) {
    if (kDecode[c] == kInvalid) return std::nullopt;
    if (kDecode[c] != kWhitespace) symbols.push_back(static_cast<char>(c));
  }
  const std::size_t data = symbols.find_last_not_of('=') + 1;  // npos + 1 wraps to 0
  const std::size_t padding = symbols.size() - data;
  if (symbols.size() % 4 != 0 || padding > 2 || symbols.find('=') < data) return std::nullopt;

  std::string out;
  out.reserve(symbols.size() / 4 * 3);
  std::uint32_t bits = 0;
  for (std::size_t i = 0; i < data; ++i) {
    bits =
        (bits << 6) | static_cast<std::uint32_t>(kDecode[static_cast<unsigned char>(symbols[i])]);
    if (i % 4 == 3) {
      for (int k = 2; k >= 0; --k) out.push_back(static_cast<char>(bits >> (8 * k)));
      bits = 0;
    }
  }
  // A final group of two or three symbols holds one or two bytes.
  if (padding > 0) {
    bits <<= 6 * padding;
    for (std::size_t k = 0; k < 3 - padding; ++k) {
      out.push_back(static_cast<char>(bits >> (16 - 8 * k)));
    }
  }
  return out;
}
