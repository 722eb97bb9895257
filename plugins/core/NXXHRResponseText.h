#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "host/MVRSharedText.h"
#include "host/net/KJNetTextDecoder.h"

// One response body, decoded as its chunks arrive, kept only as the JSON text that carries it:
// a fixed head, then the text escaped as a JSON string's contents. Every chunk state carries
// the whole text so far; the states share this one growing text (each adds a tail of its
// own), so a chunk costs the escaping of its new characters and no copy of the ones before.
class NXXHRResponseText {
 public:
  NXXHRResponseText(KJNetTextDecoder::Encoding encoding, std::string_view head);

  // Room for a body of `bodyLength` bytes announced by the response, so a large one does not
  // move and re-fault the text at each doubling; a length beyond reason is not trusted.
  void reserveForBody(long long bodyLength);
  void append(std::string_view bytes);
  // The body is complete: a character left unfinished makes it undecodable.
  void finish() { decoder_.finish(); }

  // Whether the whole body so far is text (see KJNetTextDecoder).
  bool decodes() const { return decoder_.decodes(); }
  // The head and the text so far, escaped byte for byte as the host's JSON writer escapes
  // text; meaningful while decodes().
  const std::shared_ptr<MVRSharedText>& json() const { return json_; }
  KJNetTextDecoder::Encoding encoding() const { return decoder_.encoding(); }

  // Appends `text` (valid UTF-8) to `out` escaped as the host's JSON writer does.
  static void appendEscaped(std::string_view text, std::string& out);

 private:
  KJNetTextDecoder decoder_;
  std::shared_ptr<MVRSharedText> json_;
};
