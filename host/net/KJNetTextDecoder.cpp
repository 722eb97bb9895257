#include "host/net/KJNetTextDecoder.h"

#include <cerrno>

#include "platform/foundation/UTF8.h"

namespace {

const iconv_t kNoConverter = reinterpret_cast<iconv_t>(-1);

// GB 18030 takes at most 4 bytes to make a character that UTF-8 writes in at most 4, and 2
// bytes to make one of at most 3: output never exceeds twice the input.
constexpr std::size_t kOutputPerInput = 2;
constexpr std::size_t kOutputSlack = 16;

}  // namespace

KJNetTextDecoder::KJNetTextDecoder(Encoding encoding) : encoding_(encoding) {
  if (encoding_ == Encoding::gb18030) {
    converter_ = iconv_open("UTF-8", "GB18030");
    failed_ = converter_ == kNoConverter;
  }
}

KJNetTextDecoder::~KJNetTextDecoder() {
  if (converter_ != kNoConverter) iconv_close(converter_);
}

std::string_view KJNetTextDecoder::append(std::string_view bytes) {
  if (failed_ || bytes.empty()) return {};
  // Only a character split across chunks is copied; the common case decodes in place.
  if (!tail_.empty()) {
    joined_.assign(tail_).append(bytes);
    tail_.clear();
    bytes = joined_;
  }
  return encoding_ == Encoding::utf8 ? decodeUTF8(bytes) : decodeGB18030(bytes);
}

void KJNetTextDecoder::finish() {
  if (!tail_.empty()) failed_ = true;
}

std::string_view KJNetTextDecoder::decodeUTF8(std::string_view bytes) {
  const UTF8::Scan scan = UTF8::scan(bytes);
  if (scan.end == UTF8::End::invalid) failed_ = true;
  if (scan.end == UTF8::End::partialTail) tail_ = bytes.substr(scan.valid);
  return bytes.substr(0, scan.valid);
}

std::string_view KJNetTextDecoder::decodeGB18030(std::string_view bytes) {
  out_.clear();
  char* in = const_cast<char*>(bytes.data());
  std::size_t inLeft = bytes.size();
  while (inLeft > 0) {
    const std::size_t start = out_.size();
    out_.resize(start + inLeft * kOutputPerInput + kOutputSlack);
    char* out = out_.data() + start;
    std::size_t outLeft = out_.size() - start;
    const std::size_t result = iconv(converter_, &in, &inLeft, &out, &outLeft);
    const int error = errno;
    out_.resize(out_.size() - outLeft);
    if (result != static_cast<std::size_t>(-1)) break;
    if (error == E2BIG) continue;
    if (error == EINVAL) {
      tail_.assign(in, inLeft);
    } else {
      failed_ = true;
    }
    break;
  }
  return out_;
}
