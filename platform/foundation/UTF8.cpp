#include "platform/foundation/UTF8.h"

#include <cstdint>
#include <cstring>

namespace {

// The allowed range of the second byte depends on the first (RFC 3629, section 4).
struct Lead {
  int length;
  unsigned char low;
  unsigned char high;
};

Lead leadOf(unsigned char byte) {
  if (byte < 0x80) return {1, 0, 0};
  if (byte >= 0xC2 && byte <= 0xDF) return {2, 0x80, 0xBF};
  if (byte == 0xE0) return {3, 0xA0, 0xBF};
  if (byte == 0xED) return {3, 0x80, 0x9F};
  if (byte >= 0xE1 && byte <= 0xEF) return {3, 0x80, 0xBF};
  if (byte == 0xF0) return {4, 0x90, 0xBF};
  if (byte >= 0xF1 && byte <= 0xF3) return {4, 0x80, 0xBF};
  if (byte == 0xF4) return {4, 0x80, 0x8F};
  return {0, 0, 0};
}

}  // namespace

UTF8::Scan UTF8::scan(std::string_view bytes) {
  const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
  const std::size_t size = bytes.size();
  std::size_t i = 0;
  while (i < size) {
    // Eight ASCII bytes at a time: most text is mostly ASCII.
    std::uint64_t word = 0;
    if (i + sizeof word <= size &&
        (std::memcpy(&word, data + i, sizeof word), (word & 0x8080808080808080ULL) == 0)) {
      i += sizeof word;
      continue;
    }
    if (data[i] < 0x80) {
      ++i;
      continue;
    }
    const Lead lead = leadOf(data[i]);
    if (lead.length == 0) return {i, End::invalid};
    for (int k = 1; k < lead.length; ++k) {
      if (i + k >= size) return {i, End::partialTail};
      const unsigned char low = k == 1 ? lead.low : 0x80;
      const unsigned char high = k == 1 ? lead.high : 0xBF;
      if (data[i + k] < low || data[i + k] > high) return {i, End::invalid};
    }
    i += static_cast<std::size_t>(lead.length);
  }
  return {i, End::complete};
}
