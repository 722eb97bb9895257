/*
 * Holds one open descriptor and reads a selected byte range from it, raw or as Base64. The
 * constructor opens and measures the file and records a failure instead of throwing; the append
 * methods return that failure before they touch the output. selectRange starts again from the
 * whole file on each call, so ranges do not add up. Reads go through readAt at explicit offsets,
 * so the descriptor's own position plays no part and a range can be read repeatedly.
 */
#include "plugins/core/files/NXFileReader.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <new>

#include "platform/foundation/Base64Encoder.h"

namespace {
// A multiple of three, so no chunk leaves bytes for the next one to encode.
constexpr std::int64_t kChunk = 3 * 512 * 1024;
}  // namespace

NXFileReader::NXFileReader(const std::string& path) {
  fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd_ < 0) {
    failure_ = Failure::fromRead();
    return;
  }
  struct stat info {};
  if (::fstat(fd_, &info) != 0) {
    failure_ = Failure::fromRead();
  } else if (S_ISDIR(info.st_mode)) {
    // Opening a directory read-only succeeds, so it has to be refused here.
    failure_ = Failure{EISDIR, false};
  }
  size_ = static_cast<std::int64_t>(info.st_size);
  length_ = size_;
}

NXFileReader::~NXFileReader() {
  if (fd_ >= 0) ::close(fd_);
}

void NXFileReader::selectRange(std::optional<std::int64_t> start, std::optional<std::int64_t> end) {
  start_ = 0;
  length_ = size_;
  if (!start || !end) return;
  if (*start < 0 || *start >= size_ || *end < *start) {
    length_ = 0;
    return;
  }
  start_ = *start;
  // Capping the end before adding one keeps a huge end from overflowing. In a file of 10 bytes,
  // [4, 20] gives min(20, 9) - 4 + 1 = 6.
  length_ = std::min(*end, size_ - 1) - *start + 1;
}

NXFileReader::Failure NXFileReader::readAt(char* buffer, std::int64_t count, std::int64_t offset,
                                           std::int64_t& got) const {
  got = 0;
  while (got < count) {
    ssize_t n = ::pread(fd_, buffer + got, static_cast<size_t>(count - got), offset + got);
    if (n == 0) break;  // the file shrank since it was opened
    if (n < 0) {
      if (errno == EINTR) continue;
      return Failure::fromRead();
    }
    got += n;
  }
  return {};
}

NXFileReader::Failure NXFileReader::appendBytes(std::string& out) const {
  if (failure_) return failure_;
  std::size_t before = out.size();
  try {
    out.resize(before + static_cast<std::size_t>(length_));
  } catch (const std::bad_alloc&) {
    return Failure{ENOMEM, false};
  }
  std::int64_t got = 0;
  Failure failure = readAt(out.data() + before, length_, start_, got);
  // Drops the zero-filled part that was not read; after a read error the bytes that did arrive
  // stay in the output.
  out.resize(before + static_cast<std::size_t>(got));
  return failure;
}

void NXFileReader::reserveBase64(std::string& out, std::size_t extra) const {
  constexpr std::uintptr_t kHugePage = 2 << 20;
  out.reserve(out.size() + extra + static_cast<std::size_t>(base64Length(length_)));
  // Filling a fresh buffer of a hundred megabytes costs more in page faults than in encoding;
  // huge pages take one fault per two megabytes. Only a hint: where the system declines,
  // nothing changes.
  const auto first = reinterpret_cast<std::uintptr_t>(out.data());
  // The start is rounded up and the end down, so the hint covers whole huge pages inside the
  // buffer. A buffer from 3 MB to 9 MB gives 4 MB to 8 MB; one too small to hold a whole page
  // gives end <= begin and no call.
  const std::uintptr_t begin = (first + kHugePage - 1) & ~(kHugePage - 1);
  const std::uintptr_t end = (first + out.capacity()) & ~(kHugePage - 1);
  if (end > begin) ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
}

NXFileReader::Failure NXFileReader::appendBase64(std::string& out) const {
  if (failure_) return failure_;
  std::string chunk(static_cast<std::size_t>(std::min(kChunk, std::max<std::int64_t>(length_, 1))),
                    '\0');
  Base64Encoder encoder;
  for (std::int64_t done = 0; done < length_;) {
    std::int64_t got = 0;
    std::int64_t want =
        std::min<std::int64_t>(static_cast<std::int64_t>(chunk.size()), length_ - done);
    if (Failure failure = readAt(chunk.data(), want, start_ + done, got)) return failure;
    // Nothing more to read means the file shrank; what was read so far is still finished as valid
    // text.
    if (got == 0) break;
    encoder.update(std::string_view(chunk.data(), static_cast<std::size_t>(got)), out);
    done += got;
  }
  encoder.finish(out);
  return {};
}
