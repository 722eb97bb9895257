/*
 * Makes random identifiers and converts them to and from their 36-character text. Both directions
 * share the same dash positions and take the bytes in array order, high nibble first, so text from
 * UUIDString parses back to an equal value.
 */
#include "platform/foundation/NSUUID.h"

#include <random>

#include "platform/foundation/ASCIIText.h"

namespace {

constexpr std::size_t kTextLength = 36;

bool isDashPosition(std::size_t i) {
  return i == 8 || i == 13 || i == 18 || i == 23;
}

}  // namespace

NSUUID NSUUID::UUID() {
  // The system's entropy source: identifiers must not repeat across processes.
  thread_local std::random_device source;
  NSUUID uuid;
  for (std::size_t i = 0; i < uuid.bytes_.size(); i += 4) {
    // Each draw supplies four bytes, lowest first, so four draws fill all sixteen.
    const std::uint32_t word = source();
    for (std::size_t k = 0; k < 4; ++k)
      uuid.bytes_[i + k] = static_cast<std::uint8_t>(word >> (8 * k));
  }
  uuid.bytes_[6] = static_cast<std::uint8_t>((uuid.bytes_[6] & 0x0F) | 0x40);  // version 4
  uuid.bytes_[8] = static_cast<std::uint8_t>((uuid.bytes_[8] & 0x3F) | 0x80);  // RFC 4122 variant
  return uuid;
}

std::optional<NSUUID> NSUUID::fromString(std::string_view text) {
  if (text.size() != kTextLength) return std::nullopt;
  NSUUID uuid;
  std::size_t nibble = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (isDashPosition(i)) {
      if (text[i] != '-') return std::nullopt;
      continue;
    }
    const int value = ASCIIText::hexDigitValue(text[i]);
    if (value < 0) return std::nullopt;
    // Digits pair up high nibble first: "A7" stores 0xA0, then ors in 0x07. This relies on the
    // bytes starting at zero.
    uuid.bytes_[nibble / 2] |= static_cast<std::uint8_t>(nibble % 2 == 0 ? value << 4 : value);
    ++nibble;
  }
  return uuid;
}

std::string NSUUID::UUIDString() const {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string text;
  text.reserve(kTextLength);
  for (std::uint8_t byte : bytes_) {
    // The length so far is the position of the next character, so the dashes land at 8, 13, 18 and
    // 23.
    if (isDashPosition(text.size())) text.push_back('-');
    text.push_back(kHex[byte >> 4]);
    text.push_back(kHex[byte & 0x0F]);
  }
  return text;
}
