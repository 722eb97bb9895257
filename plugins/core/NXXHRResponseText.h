#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "host/net/KJNetTextDecoder.h"

// One response body as text, decoded as its chunks arrive, and the JSON text that carries it
// built alongside: a fixed head, the text escaped as a JSON string's contents, then a tail
// chosen for each answer. Every chunk state carries the whole text so far; escaping only what
// is new, in one growing buffer, makes a state cost no copy of the text here at all.
class NXXHRResponseText {
 public:
  NXXHRResponseText(KJNetTextDecoder::Encoding encoding, std::string head);

  // Room for a body of `bodyLength` bytes announced by the response, so a large one does not
  // move and re-fault the text at each doubling; a length beyond reason is not trusted.
  void reserveForBody(long long bodyLength);
  void append(std::string_view bytes);
  // The body is complete: a character left unfinished makes it undecodable.
  void finish() { decoder_.finish(); }

  // The whole text so far; null while the bytes do not decode (see KJNetTextDecoder).
  const std::string* text() const { return decoder_.text(); }
  // head + text() escaped + `tail`, byte for byte as the host's JSON writer escapes text;
  // meaningful while text() is not null, valid until the next call on this object.
  const std::string& jsonWith(std::string_view tail);
  KJNetTextDecoder::Encoding encoding() const { return decoder_.encoding(); }

  // Appends `text` (valid UTF-8) to `out` escaped as the host's JSON writer does.
  static void appendEscaped(std::string_view text, std::string& out);

 private:
  void dropTail() { json_.resize(json_.size() - tailLength_), tailLength_ = 0; }

  KJNetTextDecoder decoder_;
  std::string json_;
  std::size_t tailLength_ = 0;
  std::size_t escapedLength_ = 0;  // bytes of the decoded text already escaped into `json_`
};
