#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "host/net/KJNetTextDecoder.h"

// One response body as text, decoded as its chunks arrive, with the text's JSON string form
// kept beside it. Every chunk's state carries the whole text so far; escaping only the
// characters that are new keeps each state to one copy of the text instead of a fresh
// serialisation of all of it.
class NXXHRResponseText {
 public:
  explicit NXXHRResponseText(KJNetTextDecoder::Encoding encoding) : decoder_(encoding) {}

  void append(std::string_view bytes);
  // The body is complete: a character left unfinished makes it undecodable.
  void finish() { decoder_.finish(); }

  // The whole text so far; null while the bytes do not decode (see KJNetTextDecoder).
  const std::string* text() const { return decoder_.text(); }
  // text() between the quotes of a JSON string, byte for byte as the host's JSON writer puts
  // it; meaningful only while text() is not null.
  const std::string& escaped() const { return escaped_; }
  KJNetTextDecoder::Encoding encoding() const { return decoder_.encoding(); }

  // Appends `text` (valid UTF-8) to `out` escaped as the host's JSON writer does.
  static void appendEscaped(std::string_view text, std::string& out);

 private:
  KJNetTextDecoder decoder_;
  std::string escaped_;
  std::size_t escapedLength_ = 0;  // bytes of the decoded text already in `escaped_`
};
