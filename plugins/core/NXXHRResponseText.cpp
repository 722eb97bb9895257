#include "plugins/core/NXXHRResponseText.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

namespace {

// How the host's JSON writer escapes a byte of valid UTF-8 text: control characters, the
// quote and the backslash; everything else, non-ASCII text and 0x7F included, stays as it is.
// Every byte has an entry (most are just themselves) of one machine word, so writing a byte
// is one load and one store, with no branch.
struct Escape {
  char text[7];
  std::uint8_t length;
};
static_assert(sizeof(Escape) == 8);

constexpr std::array<Escape, 256> kEscapes = [] {
  constexpr char kHex[] = "0123456789abcdef";
  std::array<Escape, 256> table{};
  for (int c = 32; c < 256; ++c) table[c] = {{static_cast<char>(c)}, 1};
  for (int c = 0; c < 32; ++c) table[c] = {{'\\', 'u', '0', '0', kHex[c >> 4], kHex[c & 15]}, 6};
  table['\b'] = {{'\\', 'b'}, 2};
  table['\t'] = {{'\\', 't'}, 2};
  table['\n'] = {{'\\', 'n'}, 2};
  table['\f'] = {{'\\', 'f'}, 2};
  table['\r'] = {{'\\', 'r'}, 2};
  table['"'] = {{'\\', '"'}, 2};
  table['\\'] = {{'\\', '\\'}, 2};
  return table;
}();

constexpr std::size_t kBlock = 4096;
constexpr std::size_t kLongestEscape = 6;
constexpr std::size_t kBlockRoom = kBlock * kLongestEscape + sizeof(Escape);
// Escaped text is larger than its body by the escapes (and GB 18030 text by up to half in
// UTF-8); the room asked for is only address space until it is written.
constexpr long long kMostReserved = 256LL << 20;

constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
constexpr std::uint64_t kHighBits = 0x8080808080808080ULL;

// Whether any of eight bytes needs an escape: a byte below 0x20, a quote or a backslash
// (the usual zero-byte and less-than word tricks; exact as a yes/no answer).
bool wordNeedsEscape(std::uint64_t word) {
  const auto hasZero = [](std::uint64_t v) { return (v - kOnes) & ~v & kHighBits; };
  const std::uint64_t below = (word - kOnes * 0x20) & ~word & kHighBits;
  return (below | hasZero(word ^ (kOnes * '"')) | hasZero(word ^ (kOnes * '\\'))) != 0;
}

// Writes `block` escaped at `out` and answers the end of what it wrote. Words without an
// escape go over whole; the others byte by byte, each byte's entry stored whole (the buffer
// has room past the longest escape).
char* escapeBlock(std::string_view block, char* out) {
  const char* in = block.data();
  const char* const end = in + block.size();
  while (in < end) {
    std::uint64_t word = 0;
    const std::size_t count =
        std::min<std::size_t>(sizeof word, static_cast<std::size_t>(end - in));
    std::memcpy(&word, in, count);
    if (count == sizeof word && !wordNeedsEscape(word)) {
      std::memcpy(out, &word, sizeof word);
      out += sizeof word;
    } else {
      for (std::size_t k = 0; k < count; ++k) {
        const Escape& escape = kEscapes[static_cast<unsigned char>(in[k])];
        std::memcpy(out, &escape, sizeof escape);
        out += escape.length;
      }
    }
    in += count;
  }
  return out;
}

}  // namespace

NXXHRResponseText::NXXHRResponseText(KJNetTextDecoder::Encoding encoding, std::string head)
    : decoder_(encoding), json_(std::move(head)) {}

void NXXHRResponseText::reserveForBody(long long bodyLength) {
  if (bodyLength <= 0 || bodyLength > kMostReserved) return;
  json_.reserve(json_.size() + static_cast<std::size_t>(bodyLength + bodyLength / 2));
}

void NXXHRResponseText::append(std::string_view bytes) {
  decoder_.append(bytes);
  const std::string& decoded = decoder_.decodedText();
  dropTail();
  appendEscaped(std::string_view(decoded).substr(escapedLength_), json_);
  escapedLength_ = decoded.size();
}

const std::string& NXXHRResponseText::jsonWith(std::string_view tail) {
  dropTail();
  json_.append(tail);
  tailLength_ = tail.size();
  return json_;
}

// Through a small buffer, so the text grows by one append per block rather than per escape.
void NXXHRResponseText::appendEscaped(std::string_view text, std::string& out) {
  char buffer[kBlockRoom];
  for (std::size_t start = 0; start < text.size(); start += kBlock) {
    const char* end = escapeBlock(text.substr(start, kBlock), buffer);
    out.append(buffer, static_cast<std::size_t>(end - buffer));
  }
}
