/*
 * Rewrites page text as Pango markup in one pass from left to right. At a '<' the converter has a
 * fresh reader try for a tag; an accepted tag is replaced and skipped whole, otherwise a single
 * character is escaped and the scan moves on by one. A stack of open names keeps the output
 * properly nested, which Pango's parser requires.
 */
#include "host/NXNVRichText.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <optional>
#include <utility>
#include <vector>

#include "host/MVRFrameStyle.h"

namespace {

using Attributes = std::vector<std::pair<std::string, std::string>>;

struct Tag {
  std::string name;  // lower case
  bool closing = false;
  bool selfClosing = false;
  Attributes attributes;
  size_t length = 0;  // characters of the page's text the tag takes
};

std::string lower(std::string text) {
  // The cast matters: tolower is undefined for negative values, which bytes above 127 may be as
  // plain char.
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// Reads tags by hand: page text is unbounded, and a backtracking matcher's depth is not.
class TagReader {
 public:
  // Keeps a reference to the text, so the text must outlive the reader.
  TagReader(const std::string& text, size_t at) : text_(text), at_(at), start_(at) {}

  // Gives up at the first departure from the expected form. The converter's own position is
  // untouched by a failed read, so no text is lost.
  std::optional<Tag> read() {
    Tag tag;
    if (!take('<')) return std::nullopt;
    tag.closing = take('/');
    tag.name = lower(word());
    if (tag.name.empty()) return std::nullopt;
    for (;;) {
      skipSpaces();
      if (take('>')) break;
      // The '/' must be directly followed by '>', so "<br/>" and "<br />" are read but "<br / >"
      // is not.
      if (take('/')) {
        if (!take('>')) return std::nullopt;
        tag.selfClosing = true;
        break;
      }
      auto pair = attribute();
      if (!pair) return std::nullopt;
      tag.attributes.push_back(std::move(*pair));
    }
    tag.length = at_ - start_;
    return tag;
  }

 private:
  bool take(char c) {
    if (at_ >= text_.size() || text_[at_] != c) return false;
    ++at_;
    return true;
  }
  void skipSpaces() {
    while (at_ < text_.size() && std::isspace(static_cast<unsigned char>(text_[at_]))) ++at_;
  }
  // Takes letters only. In "<h1>" the name ends at "h", the "1" then fails as an attribute, and
  // the whole reads as text.
  std::string word() {
    const size_t from = at_;
    while (at_ < text_.size() && std::isalpha(static_cast<unsigned char>(text_[at_]))) ++at_;
    return text_.substr(from, at_ - from);
  }
  // Accepts only name="value" with double quotes, with spaces allowed around the equals sign.
  std::optional<std::pair<std::string, std::string>> attribute() {
    std::string name = lower(word());
    skipSpaces();
    if (name.empty() || !take('=')) return std::nullopt;
    skipSpaces();
    if (!take('"')) return std::nullopt;
    const size_t from = at_;
    while (at_ < text_.size() && text_[at_] != '"') {
      // Stops an unclosed quote from swallowing the tags that follow it.
      if (text_[at_] == '<' || text_[at_] == '>') return std::nullopt;
      ++at_;
    }
    if (!take('"')) return std::nullopt;
    // at_ already stands past the closing quote, hence the -1: with a value starting at 12 and at_
    // at 16, three characters are taken.
    return std::make_pair(std::move(name), text_.substr(from, at_ - from - 1));
  }

  const std::string& text_;
  size_t at_;
  size_t start_;
};

// The first of several equal names wins.
std::string attribute(const Attributes& attributes, const std::string& name) {
  for (const auto& [key, value] : attributes) {
    if (key == name) return value;
  }
  return "";
}

// A <font>'s span: only values we produce ourselves reach the markup.
std::string fontSpan(const Attributes& attributes) {
  std::string span = "<span";
  if (auto color = MVRFrameStyle::colorFromText(attribute(attributes, "color"))) {
    char hex[16];
    // Opaque red gives #ff0000ff; with alpha 0.5 the last pair is 80, as 127.5 rounds to 128.
    std::snprintf(hex, sizeof hex, "#%02x%02x%02x%02x",
                  static_cast<int>(std::lround(color->red() * 255)),
                  static_cast<int>(std::lround(color->green() * 255)),
                  static_cast<int>(std::lround(color->blue() * 255)),
                  static_cast<int>(std::lround(color->alpha() * 255)));
    span += std::string(" foreground=\"") + hex + "\"";
  }
  const std::string size = attribute(attributes, "size");
  char* end = nullptr;
  const double points = std::strtod(size.c_str(), &end);
  if (!size.empty() && std::isfinite(points) && points > 0 && points <= 500) {
    // Pango's numeric size is in 1024ths of a point, so 12 is written as 12288. Zero, negative,
    // non-finite or over 500 leaves the size out.
    span += " size=\"" + std::to_string(std::lround(points * 1024)) + "\"";
  }
  // Written even with no usable attribute, so the closing tag still has a span to close.
  return span + ">";
}

const char* simpleMarkup(const std::string& name) {
  if (name == "b") return "b";
  if (name == "i") return "i";
  if (name == "u") return "u";
  if (name == "s") return "s";
  return nullptr;
}

class Converter {
 public:
  explicit Converter(const std::string& text) : text_(text) {}

  // Example: "<b>a</i>" becomes "<b>a&lt;/i&gt;</b>". The unmatched closing tag is escaped piece
  // by piece, and the open b is closed at the end.
  std::string run() {
    size_t at = 0;
    while (at < text_.size()) {
      auto tag = text_[at] == '<' ? TagReader(text_, at).read() : std::nullopt;
      if (tag && apply(*tag)) {
        at += tag->length;
        continue;
      }
      out_ += NXNVRichText::escape(std::string(1, text_[at]));
      ++at;
    }
    while (!open_.empty()) closeInnermost();
    return out_;
  }

 private:
  // Returns false to have the tag shown as text, and in that case must leave both the output and
  // the stack unchanged.
  bool apply(const Tag& tag) {
    if (tag.name == "br") {
      if (tag.closing) return false;
      out_ += "\n";
      return true;
    }
    const bool known = tag.name == "font" || simpleMarkup(tag.name) != nullptr;
    if (!known || tag.selfClosing) return false;
    if (tag.closing) {
      if (open_.empty() || open_.back() != tag.name) return false;
      closeInnermost();
      return true;
    }
    if (tag.name == "font") {
      out_ += fontSpan(tag.attributes);
    } else {
      out_ += std::string("<") + simpleMarkup(tag.name) + ">";
    }
    open_.push_back(tag.name);
    return true;
  }

  // Needs a non-empty stack. Only accepted names are pushed, so simpleMarkup cannot return null
  // here.
  void closeInnermost() {
    const std::string name = open_.back();
    open_.pop_back();
    out_ += name == "font" ? std::string("</span>") : "</" + std::string(simpleMarkup(name)) + ">";
  }

  const std::string& text_;
  std::string out_;
  std::vector<std::string> open_;
};

}  // namespace

std::string NXNVRichText::markupFromRichText(const std::string& text) {
  return Converter(text).run();
}

std::string NXNVRichText::escape(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  // Going byte by byte does not split UTF-8, since no byte of a multi-byte character equals one of
  // these ASCII characters.
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&apos;";
        break;
      default:
        out += c;
    }
  }
  return out;
}
