#include "host/MVRHTMLDocument.h"

#include <iconv.h>

#include <algorithm>
#include <array>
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

bool isASCIIWord(const unsigned char* at) {
  std::uint64_t word = 0;
  std::memcpy(&word, at, sizeof word);
  return (word & 0x8080808080808080ULL) == 0;
}

// Well-formed UTF-8 as Unicode defines it, as strict as iconv's decoder; runs of ASCII are
// checked a word at a time since pages are mostly markup.
bool isValidUTF8(std::string_view text) {
  const auto* at = reinterpret_cast<const unsigned char*>(text.data());
  const auto* end = at + text.size();
  while (at < end) {
    if (end - at >= 8 && isASCIIWord(at)) {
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

bool isBlock(std::string_view tag) {
  static constexpr std::array<std::string_view, 22> kBlocks{
      "p",      "div",    "br",  "li",         "ul", "ol",  "tr",      "table",
      "h1",     "h2",     "h3",  "h4",         "h5", "h6",  "section", "article",
      "header", "footer", "pre", "blockquote", "hr", "body"};
  return std::find(kBlocks.begin(), kBlocks.end(), tag) != kBlocks.end();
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
  const std::size_t end = text.find(';', at);
  if (end == std::string_view::npos || end - at > 10 || end == at) return 0;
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

// Where the run of text copied as it stands, starting at `at`, ends: single spaces between
// words stay in the run, since they are what collapsing would write anyway.
const char* literalRunEnd(const char* at, const char* end) {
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
// one from piece to piece.
void appendPlainText(std::string& out, bool& space, std::string_view raw) {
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
    at = literalRunEnd(at, end);
    out.append(run, at);
  }
}

std::string plainText(std::string_view raw) {
  std::string out;
  bool space = false;
  appendPlainText(out, space, raw);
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

std::string tagName(std::string_view tag) {
  std::size_t at = tag.starts_with("</") ? 2 : 1;
  std::size_t end = at;
  while (end < tag.size() && isASCIIAlnum(tag[end])) ++end;
  std::string name(tag.substr(at, end - at));
  std::transform(name.begin(), name.end(), name.begin(), asciiLower);
  return name;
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

std::optional<MVRHTMLDocument> MVRHTMLDocument::fromBytes(std::string_view bytes,
                                                          const std::string& mimeType,
                                                          const std::string& charset) {
  const bool html = mimeType.empty() || lower(mimeType) == "text/html";
  std::string from = charset.empty() && html ? declaredCharset(bytes) : charset;
  if (from.empty()) from = "utf-8";
  std::optional<std::string> converted;
  if (isUTF8Name(from)) {
    if (!isValidUTF8(bytes)) return std::nullopt;
  } else {
    converted = convert(bytes, from, "UTF-8");
    if (!converted) return std::nullopt;
  }
  const std::string_view text = converted ? std::string_view(*converted) : bytes;
  MVRHTMLDocument document;
  if (html) {
    // The text is never longer than the page; growing it step by step would copy it again
    // and again into fresh memory.
    document.text_.reserve(text.size());
    document.parseHTML(text);
    if (document.text_.ends_with('\n')) document.text_.pop_back();
  } else {
    document.text_ = converted ? std::move(*converted) : std::string(text);
  }
  return document;
}

void MVRHTMLDocument::parseHTML(std::string_view html) {
  std::size_t at = 0;
  while (at < html.size()) {
    const std::size_t open = html.find('<', at);
    appendText(html.substr(at, open == std::string_view::npos ? open : open - at));
    if (open == std::string_view::npos) return;
    if (html.substr(open).starts_with("<!--")) {
      const std::size_t close = html.find("-->", open + 4);
      at = close == std::string_view::npos ? html.size() : close + 3;
      continue;
    }
    const std::size_t end = tagEnd(html, open);
    if (end == std::string_view::npos) return;
    const std::string_view tag = html.substr(open, end - open + 1);
    const std::string lowered = tagName(tag);
    // Compared as a view: lengths first, instead of a full compare against each literal.
    const std::string_view name = lowered;
    at = end + 1;
    if (tag.starts_with("</")) {
      if (isBlock(name)) breakLine();
      continue;
    }
    if (name == "script" || name == "style" || name == "title" || name == "textarea") {
      const std::size_t close = findClosing(html, at, name);
      const std::string_view body = html.substr(at, close);
      if (name == "title") title_ = plainText(body);
      if (name == "style") styleSheets_ += std::string(body) + "\n";
      if (name == "textarea") appendText(body);
      if (close == std::string::npos) return;
      at = tagEnd(html, at + close) == std::string_view::npos ? html.size()
                                                              : tagEnd(html, at + close) + 1;
      continue;
    }
    if (isBlock(name)) breakLine();
  }
}

void MVRHTMLDocument::appendText(std::string_view raw) {
  appendPlainText(text_, pendingSpace_, raw);
}

void MVRHTMLDocument::breakLine() {
  pendingSpace_ = false;
  if (!text_.empty() && !text_.ends_with('\n')) text_ += '\n';
}
