#include "host/MVRHTMLDocument.h"

#include <iconv.h>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include <algorithm>
#include <array>
#include <bit>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstring>

namespace {
// Where browsers look for a meta charset.
constexpr std::size_t kPrescanBytes = 1024;

std::string lower(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

char asciiLower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool isUTF8Name(std::string_view name) {
  const std::string lowered = lower(name);
  return lowered == "utf-8" || lowered == "utf8";
}

// The byte after a lead byte has a narrower range where a wider one would allow an overlong
// form, a surrogate or a code point past U+10FFFF.
bool leadAccepts(unsigned char lead, unsigned char next) {
  if (lead == 0xE0) return next >= 0xA0 && next <= 0xBF;
  if (lead == 0xED) return next >= 0x80 && next <= 0x9F;
  if (lead == 0xF0) return next >= 0x90 && next <= 0xBF;
  if (lead == 0xF4) return next >= 0x80 && next <= 0x8F;
  return (next & 0xC0) == 0x80;
}

std::size_t sequenceLength(unsigned char lead) {
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

// Whether the `count` words at `at` are all ASCII, tested together.
bool areASCIIWords(const unsigned char* at, std::size_t count) {
  std::uint64_t any = 0;
  for (std::size_t i = 0; i < count; ++i) {
    std::uint64_t word = 0;
    std::memcpy(&word, at + i * sizeof word, sizeof word);
    any |= word;
  }
  return (any & 0x8080808080808080ULL) == 0;
}

// Well-formed UTF-8 as Unicode defines it, as strict as iconv's decoder; runs of ASCII are
// checked four words at a time since pages are mostly markup.
bool isValidUTF8(std::string_view text) {
  const auto* at = reinterpret_cast<const unsigned char*>(text.data());
  const auto* end = at + text.size();
  while (at < end) {
    if (end - at >= 32 && areASCIIWords(at, 4)) {
      at += 32;
      continue;
    }
    if (end - at >= 8 && areASCIIWords(at, 1)) {
      at += 8;
      continue;
    }
    if (*at < 0x80) {
      ++at;
      continue;
    }
    const std::size_t length = sequenceLength(*at);
    if (length == 0 || static_cast<std::size_t>(end - at) < length || !leadAccepts(*at, at[1]))
      return false;
    for (std::size_t i = 2; i < length; ++i) {
      if ((at[i] & 0xC0) != 0x80) return false;
    }
    at += length;
  }
  return true;
}

// Where "</name" first appears at or after `from`, in any case, relative to `from`; npos when
// it does not. `name` is lower case.
std::size_t findClosing(std::string_view html, std::size_t from, std::string_view name) {
  for (std::size_t at = html.find("</", from); at != std::string_view::npos;
       at = html.find("</", at + 2)) {
    const std::string_view candidate = html.substr(at + 2, name.size());
    if (candidate.size() == name.size() &&
        std::equal(candidate.begin(), candidate.end(), name.begin(),
                   [](char a, char b) { return asciiLower(a) == b; }))
      return at - from;
  }
  return std::string_view::npos;
}

bool isSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

// The value after "charset=" at `at`: quoted or up to a separator.
std::string charsetValueAt(std::string_view text, std::size_t at) {
  while (at < text.size() && isSpace(text[at])) ++at;
  if (at < text.size() && (text[at] == '"' || text[at] == '\'')) ++at;
  std::size_t end = at;
  while (end < text.size() && !isSpace(text[end]) &&
         std::string_view("\"';>/").find(text[end]) == std::string_view::npos)
    ++end;
  return std::string(text.substr(at, end - at));
}

// By length first: this is asked of every tag of the page.
bool isBlock(std::string_view tag) {
  switch (tag.size()) {
    case 1:
      return tag == "p";
    case 2:
      return tag == "br" || tag == "li" || tag == "ul" || tag == "ol" || tag == "tr" ||
             tag == "hr" || (tag[0] == 'h' && tag[1] >= '1' && tag[1] <= '6');
    case 3:
      return tag == "div" || tag == "pre";
    case 4:
      return tag == "body";
    case 5:
      return tag == "table";
    case 6:
      return tag == "header" || tag == "footer";
    case 7:
      return tag == "section" || tag == "article";
    case 10:
      return tag == "blockquote";
    default:
      return false;
  }
}

bool isASCIIAlnum(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

void appendCodePoint(std::string& out, unsigned long point) {
  if (point == 0 || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF)) point = 0xFFFD;
  if (point < 0x80) {
    out += static_cast<char>(point);
  } else if (point < 0x800) {
    out += static_cast<char>(0xC0 | (point >> 6));
    out += static_cast<char>(0x80 | (point & 0x3F));
  } else if (point < 0x10000) {
    out += static_cast<char>(0xE0 | (point >> 12));
    out += static_cast<char>(0x80 | ((point >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (point & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (point >> 18));
    out += static_cast<char>(0x80 | ((point >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((point >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (point & 0x3F));
  }
}

// A character reference at `at` (just past '&'): appends its text and answers the length read,
// or 0 when it is not one the host knows (the '&' then stands for itself).
std::size_t decodeReference(std::string_view text, std::size_t at, std::string& out) {
  // Looked for only as far as the longest reference: a page of '&'s without a ';' would
  // otherwise be searched to its end for each of them.
  const std::size_t semicolon = text.substr(at, 11).find(';');
  if (semicolon == std::string_view::npos || semicolon == 0) return 0;
  const std::size_t end = at + semicolon;
  const std::string name(text.substr(at, end - at));
  static constexpr std::array<std::pair<const char*, const char*>, 6> kNamed{
      {{"amp", "&"}, {"lt", "<"}, {"gt", ">"}, {"quot", "\""}, {"apos", "'"}, {"nbsp", " "}}};
  for (const auto& [key, value] : kNamed) {
    if (name == key) {
      out += value;
      return end - at + 1;
    }
  }
  if (name[0] != '#' || name.size() < 2) return 0;
  const bool hex = name[1] == 'x' || name[1] == 'X';
  const std::string digits = name.substr(hex ? 2 : 1);
  if (digits.empty() ||
      digits.find_first_not_of(hex ? "0123456789abcdefABCDEF" : "0123456789") != std::string::npos)
    return 0;
  appendCodePoint(out, std::stoul(digits.substr(0, 7), nullptr, hex ? 16 : 10));
  return end - at + 1;
}

// White space and '&': the bytes that do not simply stand for themselves in text.
constexpr std::array<bool, 256> kTextStops = [] {
  std::array<bool, 256> stops{};
  for (const unsigned char c : {' ', '\t', '\n', '\r', '\f', '&'}) stops[c] = true;
  return stops;
}();

bool isTextStop(char c) {
  return kTextStops[static_cast<unsigned char>(c)];
}

#ifdef __SSE2__
// Bit i set where byte i of the 16 at `at` is white space or '&'; `spaces` gets the spaces.
unsigned textStopsOf16(const char* at, unsigned& spaces) {
  const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
  const auto is = [&bytes](char c) { return _mm_cmpeq_epi8(bytes, _mm_set1_epi8(c)); };
  const __m128i space = is(' ');
  spaces = static_cast<unsigned>(_mm_movemask_epi8(space));
  const __m128i stops = _mm_or_si128(_mm_or_si128(_mm_or_si128(space, is('&')), is('\t')),
                                     _mm_or_si128(_mm_or_si128(is('\n'), is('\r')), is('\f')));
  return static_cast<unsigned>(_mm_movemask_epi8(stops));
}
#endif

// Where the run of text copied as it stands, starting at `at` and ending by `end` at the latest,
// ends: single spaces between words stay in the run, since they are what collapsing would
// write anyway. Where the processor allows, sixteen bytes are looked at a time, as long as
// they lie before `readableEnd` (bytes past `end` count as the run's end).
const char* literalRunEnd(const char* at, const char* end, const char* readableEnd) {
#ifdef __SSE2__
  while (at < end && readableEnd - at > 16) {
    unsigned spaces = 0;
    unsigned stops = textStopsOf16(at, spaces);
    bool sixteenthStops = isTextStop(at[16]);
    if (end - at <= 16) {
      const unsigned past = 0xFFFFU & (0xFFFFU << (end - at));
      stops |= past;
      spaces &= ~past;
      sixteenthStops = true;
    }
    const unsigned nextStops = (stops >> 1) | (sixteenthStops ? 1U << 15 : 0U);
    // A stop ends the run unless it is a space with text after it.
    const unsigned ends = stops & ~(spaces & ~nextStops);
    if (ends != 0) return at + std::countr_zero(ends);
    at += 16;
  }
#else
  (void)readableEnd;
#endif
  while (at < end) {
    if (!isTextStop(*at)) {
      ++at;
    } else if (*at == ' ' && at + 1 < end && !isTextStop(at[1])) {
      at += 2;
    } else {
      break;
    }
  }
  return at;
}

// Appends `raw` to `out` with entities decoded and runs of white space made one space. The
// space is written only before the next text, and never at the start of `out` or of a line
// of it, so text split by tags keeps the spaces between its words; `space` carries a pending
// one from piece to piece. Bytes of `raw`'s page up to `readableEnd` may be read past it.
void appendPlainText(std::string& out, bool& space, std::string_view raw, const char* readableEnd) {
  const char* at = raw.data();
  const char* const end = at + raw.size();
  while (at < end) {
    if (isSpace(*at)) {
      space = true;
      ++at;
      continue;
    }
    if (space && !out.empty() && out.back() != '\n') out += ' ';
    space = false;
    if (*at == '&') {
      const std::size_t used =
          decodeReference(raw, static_cast<std::size_t>(at - raw.data()) + 1, out);
      if (used == 0) out += '&';
      at += used + 1;
      continue;
    }
    const char* const run = at;
    at = literalRunEnd(at, end, readableEnd);
    out.append(run, static_cast<std::size_t>(at - run));
  }
}

std::string plainText(std::string_view raw, const char* readableEnd) {
  std::string out;
  bool space = false;
  appendPlainText(out, space, raw, readableEnd);
  return out;
}

// The end of a tag opened at `at` ('<'), quotes respected; npos when it never closes.
std::size_t tagEnd(std::string_view html, std::size_t at) {
  char quote = 0;
  for (std::size_t i = at + 1; i < html.size(); ++i) {
    if (quote != 0) {
      if (html[i] == quote) quote = 0;
    } else if (html[i] == '"' || html[i] == '\'') {
      quote = html[i];
    } else if (html[i] == '>') {
      return i;
    }
  }
  return std::string_view::npos;
}

// Longer than any tag name the host acts on.
constexpr std::size_t kLongestTagName = 10;
using TagNameBuffer = std::array<char, kLongestTagName>;

// The tag's name in lower case, written into `buffer`; empty when it is longer than any the
// host acts on (such a tag is passed over like any other unknown one).
std::string_view tagName(std::string_view tag, TagNameBuffer& buffer) {
  const std::size_t at = tag.starts_with("</") ? 2 : 1;
  std::size_t length = 0;
  while (at + length < tag.size() && isASCIIAlnum(tag[at + length])) {
    if (length == buffer.size()) return {};
    buffer[length] = asciiLower(tag[at + length]);
    ++length;
  }
  return {buffer.data(), length};
}
bool isHTMLType(const std::string& mimeType) {
  return mimeType.empty() || lower(mimeType) == "text/html";
}
}  // namespace

std::optional<std::string> MVRHTMLDocument::convert(std::string_view bytes, const std::string& from,
                                                    const std::string& to) {
  if (isUTF8Name(from) && isUTF8Name(to))
    return isValidUTF8(bytes) ? std::optional<std::string>(bytes) : std::nullopt;
  iconv_t converter = iconv_open(to.c_str(), from.c_str());
  if (converter == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
  std::string out;
  std::array<char, 4096> buffer;
  char* in = const_cast<char*>(bytes.data());
  std::size_t inLeft = bytes.size();
  bool ok = true;
  while (ok) {
    char* next = buffer.data();
    std::size_t outLeft = buffer.size();
    const bool flushing = inLeft == 0;
    const std::size_t result = flushing ? iconv(converter, nullptr, nullptr, &next, &outLeft)
                                        : iconv(converter, &in, &inLeft, &next, &outLeft);
    out.append(buffer.data(), next);
    if (result == static_cast<std::size_t>(-1) && errno != E2BIG) ok = false;
    if (result != static_cast<std::size_t>(-1) && flushing) break;
  }
  iconv_close(converter);
  if (!ok) return std::nullopt;
  return out;
}

std::string MVRHTMLDocument::charsetOfContentType(const std::string& contentType) {
  const std::string text = lower(contentType);
  const std::size_t at = text.find("charset=");
  return at == std::string::npos ? "" : charsetValueAt(text, at + 8);
}

std::string MVRHTMLDocument::declaredCharset(std::string_view bytes) {
  const std::string head = lower(bytes.substr(0, kPrescanBytes));
  for (std::size_t meta = head.find("<meta"); meta != std::string::npos;
       meta = head.find("<meta", meta + 5)) {
    const std::size_t end = head.find('>', meta);
    const std::size_t at = head.find("charset=", meta);
    if (at != std::string::npos && (end == std::string::npos || at < end))
      return charsetValueAt(head, at + 8);
  }
  return "";
}

// The page's charset: the response's, else (for HTML) its meta declaration, else UTF-8.
std::string MVRHTMLDocument::sourceCharset(std::string_view bytes, bool html,
                                           const std::string& charset) {
  std::string from = charset.empty() && html ? declaredCharset(bytes) : charset;
  return from.empty() ? "utf-8" : from;
}

std::optional<MVRHTMLDocument> MVRHTMLDocument::fromBytes(std::string_view bytes,
                                                          const std::string& mimeType,
                                                          const std::string& charset) {
  return fromBytes(bytes, mimeType, charset, MVRHTMLDocument());
}

std::optional<MVRHTMLDocument> MVRHTMLDocument::fromBytes(std::string_view bytes,
                                                          const std::string& mimeType,
                                                          const std::string& charset,
                                                          MVRHTMLDocument partial) {
  const bool html = isHTMLType(mimeType);
  const std::string from = sourceCharset(bytes, html, charset);
  std::optional<std::string> converted;
  if (isUTF8Name(from)) {
    if (!isValidUTF8(bytes)) return std::nullopt;
  } else {
    converted = convert(bytes, from, "UTF-8");
    if (!converted) return std::nullopt;
  }
  const std::string_view text = converted ? std::string_view(*converted) : bytes;
  const bool begun = partial.reading_ && html && !converted;
  MVRHTMLDocument document = begun ? std::move(partial) : MVRHTMLDocument();
  if (html) {
    // The text is never longer than the page; growing it step by step would copy it again
    // and again into fresh memory.
    if (!begun) document.text_.reserve(text.size());
    document.parseHTML(text, true);
    if (document.text_.ends_with('\n')) document.text_.pop_back();
  } else {
    document.text_ = converted ? std::move(*converted) : std::string(text);
  }
  return document;
}

void MVRHTMLDocument::readArrived(std::string_view page, const std::string& mimeType,
                                  const std::string& charset, std::size_t expectedSize) {
  if (!decided_) {
    if (page.size() < kPrescanBytes) return;
    decided_ = true;
    const bool html = isHTMLType(mimeType);
    reading_ = html && isUTF8Name(sourceCharset(page, html, charset));
    if (reading_) text_.reserve(expectedSize);
  }
  if (reading_) parseHTML(page, false);
}

// Reads on from read_ as far as the page's text and markup are complete; in a `whole` page,
// what is cut short by its end is read as it stands.
void MVRHTMLDocument::parseHTML(std::string_view html, bool whole) {
  const char* const pageEnd = html.data() + html.size();
  while (read_ < html.size()) {
    const std::size_t open = html.find('<', read_);
    if (open == std::string_view::npos && !whole) return;  // the text may go on
    appendText(html.substr(read_, open == std::string_view::npos ? open : open - read_), pageEnd);
    if (open == std::string_view::npos) {
      read_ = html.size();
      return;
    }
    read_ = open;
    if (!readMarkup(html, whole)) return;
  }
}

bool MVRHTMLDocument::readMarkup(std::string_view html, bool whole) {
  const std::size_t open = read_;
  // A comment's opening cut short is a tag without its end, so it waits like one.
  if (html.substr(open).starts_with("<!--")) {
    const std::size_t close = html.find("-->", open + 4);
    if (close == std::string_view::npos && !whole) return false;
    read_ = close == std::string_view::npos ? html.size() : close + 3;
    return true;
  }
  const std::size_t end = tagEnd(html, open);
  if (end == std::string_view::npos) return false;
  const std::string_view tag = html.substr(open, end - open + 1);
  TagNameBuffer buffer;
  const std::string_view name = tagName(tag, buffer);
  if (tag.starts_with("</")) {
    read_ = end + 1;
    if (isBlock(name)) breakLine();
    return true;
  }
  if (name == "script" || name == "style" || name == "title" || name == "textarea")
    return readRawText(html, end + 1, name, whole);
  read_ = end + 1;
  if (isBlock(name)) breakLine();
  return true;
}

bool MVRHTMLDocument::readRawText(std::string_view html, std::size_t from, std::string_view name,
                                  bool whole) {
  const std::size_t close = findClosing(html, from, name);
  const std::size_t closeEnd = close == std::string_view::npos ? close : tagEnd(html, from + close);
  if (closeEnd == std::string_view::npos && !whole) return false;
  const char* const pageEnd = html.data() + html.size();
  const std::string_view body = html.substr(from, close);
  if (name == "title") title_ = plainText(body, pageEnd);
  if (name == "style") styleSheets_ += std::string(body) + "\n";
  if (name == "textarea") appendText(body, pageEnd);
  if (close == std::string_view::npos) return false;
  read_ = closeEnd == std::string_view::npos ? html.size() : closeEnd + 1;
  return true;
}

void MVRHTMLDocument::appendText(std::string_view raw, const char* readableEnd) {
  appendPlainText(text_, pendingSpace_, raw, readableEnd);
}

void MVRHTMLDocument::breakLine() {
  pendingSpace_ = false;
  if (!text_.empty() && !text_.ends_with('\n')) text_ += '\n';
}
