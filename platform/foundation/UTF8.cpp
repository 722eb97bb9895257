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

// The lead and the continuations after it that stay in range for it, at most the length it
// announces; 1 for a byte that cannot lead.
std::size_t matchedPrefix(std::string_view sequence, const Lead& lead) {
  std::size_t end = 1;
  while (end < static_cast<std::size_t>(lead.length) && end < sequence.size()) {
    const auto next = static_cast<unsigned char>(sequence[end]);
    const unsigned char low = end == 1 ? lead.low : 0x80;
    const unsigned char high = end == 1 ? lead.high : 0xBF;
    if (next < low || next > high) break;
    ++end;
  }
  return end;
}

// Whether the 32 bytes at `data` are all ASCII; one branch for the four words.
bool isASCIIBlock(const unsigned char* data) {
  std::uint64_t words[4];
  std::memcpy(words, data, sizeof words);
  return ((words[0] | words[1] | words[2] | words[3]) & 0x8080808080808080ULL) == 0;
}

}  // namespace

UTF8::Scan UTF8::scan(std::string_view bytes) {
  const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
  const std::size_t size = bytes.size();
  std::size_t i = 0;
  while (i < size) {
    // Most text is mostly ASCII: a run of it is skipped 32 bytes at a time, then eight.
    if (i + sizeof(std::uint64_t[4]) <= size && isASCIIBlock(data + i)) {
      i += sizeof(std::uint64_t[4]);
      continue;
    }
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
    const auto length = static_cast<std::size_t>(lead.length);
    if (length == 0) return {i, End::invalid};
    const std::size_t matched = matchedPrefix(bytes.substr(i), lead);
    if (matched < length) return {i, i + matched == size ? End::partialTail : End::invalid};
    i += length;
  }
  return {i, End::complete};
}

void UTF8::appendRepairing(std::string& text, std::string_view bytes) {
  static constexpr std::string_view kReplacement = "\xEF\xBF\xBD";
  for (;;) {
    const Scan whole = scan(bytes);
    text.append(bytes.substr(0, whole.valid));
    if (whole.end == End::complete) return;
    bytes.remove_prefix(whole.valid);
    text.append(kReplacement);
    bytes.remove_prefix(matchedPrefix(bytes, leadOf(static_cast<unsigned char>(bytes[0]))));
  }
}
