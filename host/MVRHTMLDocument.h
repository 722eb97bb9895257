#pragma once

#include <optional>
#include <string>
#include <string_view>

// What the host makes of a page without an HTML engine: its text (markup stripped, script and
// style contents left out, blocks on lines of their own), its title and its style sheets.
// Scripts of the page are never run. Bytes are decoded strictly: a byte sequence that is not
// text in the page's character set makes no document.
class MVRHTMLDocument {
 public:
  // `mimeType` "text/html" (or empty) is parsed; any other text type is shown as it is.
  // `charset` from the response; empty to take the page's own meta declaration, else UTF-8.
  static std::optional<MVRHTMLDocument> fromBytes(std::string_view bytes,
                                                  const std::string& mimeType,
                                                  const std::string& charset);
  // The same, going on from `partial`, a document that readArrived began on a part of `bytes`.
  static std::optional<MVRHTMLDocument> fromBytes(std::string_view bytes,
                                                  const std::string& mimeType,
                                                  const std::string& charset,
                                                  MVRHTMLDocument partial);
  // Reading a page while its bytes arrive, so that little is left to read once it is whole:
  // `page` is the page so far, the same bytes and more at each call. A UTF-8 HTML page (by
  // `mimeType`, `charset` or, once `page` is long enough to show it, its meta declaration) is
  // read as far as its text and markup are complete; any other page waits for fromBytes.
  // `expectedSize` (0 if unknown) is the whole page's.
  void readArrived(std::string_view page, const std::string& mimeType, const std::string& charset,
                   std::size_t expectedSize);
  // Converts between IANA character sets with iconv, strictly; nothing when a character does
  // not convert or the set is unknown.
  static std::optional<std::string> convert(std::string_view bytes, const std::string& from,
                                            const std::string& to);
  // The charset named by a meta element near the top of the page, else empty.
  static std::string declaredCharset(std::string_view bytes);
  // The "charset" parameter of a Content-Type value, else empty.
  static std::string charsetOfContentType(const std::string& contentType);

  const std::string& title() const { return title_; }
  const std::string& text() const { return text_; }
  const std::string& styleSheets() const { return styleSheets_; }
  // Hands the text on to what draws it, so a large page is not held twice; the title and
  // style sheets stay.
  std::string takeText() { return std::move(text_); }

 private:
  static std::string sourceCharset(std::string_view bytes, bool html, const std::string& charset);
  void parseHTML(std::string_view html, bool whole);
  // The markup at read_; answers false where reading stops (until more of the page comes).
  bool readMarkup(std::string_view html, bool whole);
  // A script, style, title or textarea element's contents from `from` to its closing tag.
  bool readRawText(std::string_view html, std::size_t from, std::string_view name, bool whole);
  // `raw` lies in the page, whose bytes up to `readableEnd` may be read past it.
  void appendText(std::string_view raw, const char* readableEnd);
  void breakLine();

  std::string title_;
  std::string text_;
  std::string styleSheets_;
  bool pendingSpace_ = false;  // white space read that is written only before more text
  std::size_t read_ = 0;       // bytes of the page read so far
  bool decided_ = false;       // whether the page can be read while it arrives is known
  bool reading_ = false;       // it can, and is
};
