/*
 * Converts between bytes and Base64 text with tables computed at compile time. Encoding turns
 * three bytes into 24 bits and writes them as two pairs of symbols. Decoding first filters and
 * checks the whole text, then gathers four symbols into 24 bits, so no partial result is returned
 * for malformed input.
 */
#include "platform/foundation/Base64.h"

#include <array>
#include <cstdint>
#include <cstring>

namespace {

constexpr std::string_view kAlphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
// The markers are negative so that they cannot collide with symbol values 0 to 63.
constexpr int kInvalid = -1;
constexpr int kWhitespace = -2;
constexpr int kPad = -3;

constexpr std::array<int, 256> makeDecodeTable() {
  std::array<int, 256> table{};
  table.fill(kInvalid);
  for (std::size_t i = 0; i < kAlphabet.size(); ++i) {
    // `char` may be signed; the cast keeps the index from going negative.
    table[static_cast<unsigned char>(kAlphabet[i])] = static_cast<int>(i);
  }
  for (unsigned char c : {' ', '\t', '\r', '\n', '\f', '\v'}) table[c] = kWhitespace;
  // Padding passes the character check in `decode`; its position and count are checked afterwards.
  table['='] = kPad;
  return table;
}

constexpr std::array<int, 256> kDecode = makeDecodeTable();

// Two symbols per 12 bits: half the lookups of one symbol per 6 bits, for large files.
struct PairTable {
  std::array<char, 2 * 4096> symbols{};
  constexpr PairTable() {
    for (std::size_t i = 0; i < 4096; ++i) {
      symbols[2 * i] = kAlphabet[i >> 6];
      symbols[2 * i + 1] = kAlphabet[i & 0x3F];
    }
  }
};
constexpr PairTable kPairs;

// `twelveBits` must be below 4096, the number of pairs in the table.
void writePair(char* out, std::uint32_t twelveBits) {
  std::memcpy(out, &kPairs.symbols[2 * twelveBits], 2);
}

}  // namespace

std::string Base64::encode(std::string_view bytes) {
  std::string out;
  append(bytes, out);
  return out;
}

void Base64::append(std::string_view bytes, std::string& out) {
  const std::size_t whole = bytes.size() / 3;
  const std::size_t rest = bytes.size() % 3;
  const std::size_t start = out.size();
  // A partial group also takes four symbols: 4 bytes are one whole group and a rest of 1, so (1 +
  // 1) * 4 = 8.
  out.resize(start + (whole + (rest != 0)) * 4);
  const auto* in = reinterpret_cast<const unsigned char*>(bytes.data());
  char* cursor = out.data() + start;
  for (std::size_t group = 0; group < whole; ++group, in += 3, cursor += 4) {
    const std::uint32_t bits = (std::uint32_t{in[0]} << 16) | (std::uint32_t{in[1]} << 8) | in[2];
    writePair(cursor, bits >> 12);
    writePair(cursor + 2, bits & 0xFFF);
  }
  if (rest == 0) return;
  // `in` now points at the one or two bytes left. The single byte 0x4D gives 0x4D0000; its top
  // twelve bits are 19 and 16, written as "TQ", and "==" follows.
  const std::uint32_t bits =
      (std::uint32_t{in[0]} << 16) | (rest == 2 ? std::uint32_t{in[1]} << 8 : 0);
  writePair(cursor, bits >> 12);
  cursor[2] = rest == 2 ? kAlphabet[(bits >> 6) & 0x3F] : '=';
  cursor[3] = '=';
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
  // The last test finds padding inside the data: in "A=B=" `data` is 3 but the first '=' is at 1.
  // Without padding `find` gives npos, which is not below `data`. Empty text passes and decodes to
  // an empty string.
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
    // Moves the bits to where a full group would have them: "TQ==" gives 0x4D0, shifted by 12 to
    // 0x4D0000, and the one byte taken is 0x4D.
    bits <<= 6 * padding;
    for (std::size_t k = 0; k < 3 - padding; ++k) {
      out.push_back(static_cast<char>(bits >> (16 - 8 * k)));
    }
  }
  return out;
}
