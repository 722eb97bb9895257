#pragma once

#include <iconv.h>

#include <string>
#include <string_view>

// Turns a response body into UTF-8 text as its chunks arrive: strict UTF-8, or GB 18030
// through iconv. The decoder's state and an incomplete character at the end of a chunk are
// carried to the next one, so each byte is decoded once however many chunks come.
class KJNetTextDecoder {
 public:
  enum class Encoding { utf8, gb18030 };

  explicit KJNetTextDecoder(Encoding encoding);
  ~KJNetTextDecoder();
  KJNetTextDecoder(const KJNetTextDecoder&) = delete;
  KJNetTextDecoder& operator=(const KJNetTextDecoder&) = delete;

  void append(std::string_view bytes);
  // The body is complete: a character still incomplete makes it undecodable.
  void finish();

  // The whole body so far as text, exactly as decoding all of it at once would give it: null
  // after an invalid sequence, and while the bytes end inside a character.
  const std::string* text() const;
  // The characters decoded so far (all of them, when text() is not null).
  const std::string& decodedText() const { return text_; }
  bool failed() const { return failed_; }
  Encoding encoding() const { return encoding_; }

 private:
  void decodeUTF8(std::string_view bytes);
  void decodeGB18030(std::string_view bytes);

  const Encoding encoding_;
  iconv_t converter_ = reinterpret_cast<iconv_t>(-1);
  std::string text_;
  std::string tail_;  // bytes of a character still incomplete
  bool failed_ = false;
};
