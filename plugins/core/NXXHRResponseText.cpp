#include "plugins/core/NXXHRResponseText.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#include <tmmintrin.h>
#endif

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
constexpr std::uint64_t kLow7Bits = 0x7F7F7F7F7F7F7F7FULL;
constexpr std::uint64_t kHighBits = 0x8080808080808080ULL;

// The high bit of each zero byte of `v`, exactly: no carry crosses from one byte to the next.
std::uint64_t zeroBytes(std::uint64_t v) {
  return ~(((v & kLow7Bits) + kLow7Bits) | v) & kHighBits;
}

// The high bit of each of eight bytes that needs an escape: below 0x20, a quote or a
// backslash.
std::uint64_t escapeMask(std::uint64_t word) {
  const std::uint64_t below = ~(((word & kLow7Bits) + kOnes * (0x80 - 0x20)) | word) & kHighBits;
  return below | zeroBytes(word ^ (kOnes * '"')) | zeroBytes(word ^ (kOnes * '\\'));
}

// Index of the first byte (in memory order) whose high bit `mask` has set.
std::size_t firstMarked(std::uint64_t mask) {
  const int bit =
      std::endian::native == std::endian::little ? std::countr_zero(mask) : std::countl_zero(mask);
  return static_cast<std::size_t>(bit) / 8;
}

// Writes `bytes` escaped at `out` through the table, one byte at a time, and answers the end.
char* escapeBytes(std::string_view bytes, char* out) {
  for (const char byte : bytes) {
    const Escape& escape = kEscapes[static_cast<unsigned char>(byte)];
    std::memcpy(out, &escape, sizeof escape);
    out += escape.length;
  }
  return out;
}

#ifdef __SSE2__
// How each half of sixteen bytes spreads when every marked byte (of a mask of eight) gets a
// backslash in front of it: the source byte of each output byte (0x80: none, a zero), and the
// backslashes to lay over them.
struct Spread {
  alignas(16) std::uint8_t source[16];
  alignas(16) char backslash[16];
  std::uint8_t length;  // bytes written: eight and the backslashes
};

constexpr std::array<Spread, 256> kSpreads = [] {
  std::array<Spread, 256> table{};
  for (int mask = 0; mask < 256; ++mask) {
    Spread& spread = table[mask];
    int out = 0;
    for (int i = 0; i < 8; ++i) {
      if (mask & (1 << i)) {
        spread.source[out] = 0x80;
        spread.backslash[out++] = '\\';
      }
      spread.source[out++] = static_cast<std::uint8_t>(i);
    }
    spread.length = static_cast<std::uint8_t>(out);
    while (out < 16) spread.source[out++] = 0x80;
  }
  return table;
}();

__attribute__((target("ssse3"))) char* spreadHalf(__m128i escaped, unsigned mask, char* out) {
  const Spread& spread = kSpreads[mask];
  const __m128i source = _mm_load_si128(reinterpret_cast<const __m128i*>(spread.source));
  const __m128i backslash = _mm_load_si128(reinterpret_cast<const __m128i*>(spread.backslash));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out),
                   _mm_or_si128(_mm_shuffle_epi8(escaped, source), backslash));
  return out + spread.length;
}

// Sixteen bytes whose escapes are all two characters (quotes, backslashes, the named control
// characters), written with shuffles instead of one byte at a time; answers null, having
// written nothing that counts, when a byte needs a \u escape. `mask` marks the bytes to escape.
__attribute__((target("ssse3"))) char* escapeDense(const char* in, unsigned mask, char* out) {
  const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
  const __m128i control = _mm_cmpeq_epi8(_mm_min_epu8(bytes, _mm_set1_epi8(0x1F)), bytes);
  const __m128i lowFour = _mm_cmpeq_epi8(_mm_min_epu8(bytes, _mm_set1_epi8(0x0F)), bytes);
  const __m128i letters = _mm_setr_epi8(0, 0, 0, 0, 0, 0, 0, 0, 'b', 't', 'n', 0, 'f', 'r', 0, 0);
  const __m128i letter = _mm_shuffle_epi8(letters, bytes);
  const __m128i unnamed = _mm_cmpeq_epi8(letter, _mm_setzero_si128());
  const __m128i named = _mm_andnot_si128(unnamed, lowFour);
  if (_mm_movemask_epi8(_mm_andnot_si128(named, control)) != 0) return nullptr;
  const __m128i escaped =
      _mm_or_si128(_mm_and_si128(control, letter), _mm_andnot_si128(control, bytes));
  out = spreadHalf(escaped, mask & 0xFF, out);
  return spreadHalf(_mm_srli_si128(escaped, 8), mask >> 8, out);
}

bool hasShuffles() {
  static const bool has = __builtin_cpu_supports("ssse3");
  return has;
}
#endif

// Writes `block` escaped at `out` and answers the end of what it wrote. Sixteen bytes at a
// time (eight without SSE2, and for the tail) are stored whole, then the output resumes at the
// first one that needs an escape; sixteen bytes with two escapes or more are spread at once. Every
// store is of a whole word; the buffer has room past the longest escape.
char* escapeBlock(std::string_view block, char* out) {
  const char* in = block.data();
  const char* const end = in + block.size();
#ifdef __SSE2__
  // The marks of sixteen bytes gathered into one bit each.
  const __m128i quote = _mm_set1_epi8('"');
  const __m128i backslash = _mm_set1_epi8('\\');
  const bool shuffles = hasShuffles();
  while (end - in >= static_cast<std::ptrdiff_t>(sizeof(__m128i))) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), bytes);
    // Below 0x20 as unsigned bytes: the minimum with 0x1F is the byte itself.
    const __m128i control = _mm_cmpeq_epi8(_mm_min_epu8(bytes, _mm_set1_epi8(0x1F)), bytes);
    const __m128i marked = _mm_or_si128(
        control, _mm_or_si128(_mm_cmpeq_epi8(bytes, quote), _mm_cmpeq_epi8(bytes, backslash)));
    const unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(marked));
    if (mask == 0) {
      in += sizeof(__m128i);
      out += sizeof(__m128i);
      continue;
    }
    // Two marks or more (quoted keys and values) cost less spread at once, or one byte at a
    // time without shuffles, than one restart each.
    if ((mask & (mask - 1)) != 0) {
      char* dense = shuffles ? escapeDense(in, mask, out) : nullptr;
      out = dense != nullptr ? dense : escapeBytes(std::string_view(in, sizeof(__m128i)), out);
      in += sizeof(__m128i);
      continue;
    }
    const auto first = static_cast<std::size_t>(std::countr_zero(mask));
    const Escape& escape = kEscapes[static_cast<unsigned char>(in[first])];
    std::memcpy(out + first, &escape, sizeof escape);
    out += first + escape.length;
    in += first + 1;
  }
#endif
  while (end - in >= static_cast<std::ptrdiff_t>(sizeof(std::uint64_t))) {
    std::uint64_t word = 0;
    std::memcpy(&word, in, sizeof word);
    std::memcpy(out, &word, sizeof word);
    const std::uint64_t mask = escapeMask(word);
    if (mask == 0) {
      in += sizeof word;
      out += sizeof word;
      continue;
    }
    const std::size_t first = firstMarked(mask);
    const Escape& escape = kEscapes[static_cast<unsigned char>(in[first])];
    std::memcpy(out + first, &escape, sizeof escape);
    out += first + escape.length;
    in += first + 1;
  }
  return escapeBytes(std::string_view(in, static_cast<std::size_t>(end - in)), out);
}

// Escapes `text` through a small buffer, handing `write` one block at a time.
template <class Write>
void escapeInBlocks(std::string_view text, Write&& write) {
  char buffer[kBlockRoom];
  for (std::size_t start = 0; start < text.size(); start += kBlock) {
    const char* end = escapeBlock(text.substr(start, kBlock), buffer);
    write(std::string_view(buffer, static_cast<std::size_t>(end - buffer)));
  }
}

}  // namespace

NXXHRResponseText::NXXHRResponseText(KJNetTextDecoder::Encoding encoding, std::string_view head)
    : decoder_(encoding), json_(std::make_shared<MVRSharedText>(head)) {}

void NXXHRResponseText::reserveForBody(long long bodyLength) {
  if (bodyLength <= 0 || bodyLength > kMostReserved) return;
  json_->reserve(json_->size() + static_cast<std::size_t>(bodyLength + bodyLength / 2));
}

void NXXHRResponseText::append(std::string_view bytes) {
  const std::string_view decoded = decoder_.append(bytes);
  if (decoder_.failed()) return;
  escapeInBlocks(decoded, [this](std::string_view escaped) { json_->append(escaped); });
}

void NXXHRResponseText::appendEscaped(std::string_view text, std::string& out) {
  escapeInBlocks(text, [&out](std::string_view escaped) { out.append(escaped); });
}
