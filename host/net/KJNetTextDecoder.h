#pragma once

#include <iconv.h>

#include <string>
#include <string_view>

// Turns a response body into UTF-8 text as its chunks arrive: strict UTF-8, or GB 18030
// through iconv. The decoder's state and an incomplete character at the end of a chunk are
// carried to the next one, so each byte is decoded once however many chunks come. It hands
// back only the characters each chunk completes and keeps no copy of the text.
class KJNetTextDecoder {
 public:
  enum class Encoding { utf8, gb18030 };

  explicit KJNetTextDecoder(Encoding encoding);
  ~KJNetTextDecoder();
  KJNetTextDecoder(const KJNetTextDecoder&) = delete;
  KJNetTextDecoder& operator=(const KJNetTextDecoder&) = delete;

  // Decodes the next bytes and answers the characters they complete (nothing once decoding
  // failed). The view may point into `bytes`; it is valid until the next call, while `bytes`
  // lives.
  std::string_view append(std::string_view bytes);
  // The body is complete: a character still incomplete makes it undecodable.
  void finish();

  // Whether the whole body so far is text, exactly as decoding all of it at once would say:
  // false after an invalid sequence, and while the bytes end inside a character.
  bool decodes() const { return !failed_ && tail_.empty(); }
  bool failed() const { return failed_; }
  Encoding encoding() const { return encoding_; }

 private:
  std::string_view decodeUTF8(std::string_view bytes);
  std::string_view decodeGB18030(std::string_view bytes);

  const Encoding encoding_;
  iconv_t converter_ = reinterpret_cast<iconv_t>(-1);
  std::string tail_;    // bytes of a character still incomplete
  std::string joined_;  // that character's bytes joined to the next chunk
  std::string out_;     // GB 18030 converted, reused from chunk to chunk
  bool failed_ = false;
};
