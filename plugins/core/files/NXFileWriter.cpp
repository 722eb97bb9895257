#include "plugins/core/files/NXFileWriter.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <limits>
#include <vector>

namespace {
using Failure = NXFileWriter::Failure;

constexpr std::int64_t kChunk = 1024 * 1024;

class File {
 public:
  File(const std::string& path, int flags) : fd_(::open(path.c_str(), flags | O_CLOEXEC)) {}
  ~File() {
    if (fd_ >= 0) ::close(fd_);
  }
  File(const File&) = delete;
  File& operator=(const File&) = delete;
  int fd() const { return fd_; }
  bool isOpen() const { return fd_ >= 0; }
  // The answer of close counts: on some file systems it is where a lost write shows.
  bool close() {
    int result = ::close(fd_);
    fd_ = -1;
    return result == 0;
  }

 private:
  int fd_;
};

Failure writeAll(int fd, const char* data, std::int64_t count, std::int64_t offset) {
  for (std::int64_t done = 0; done < count;) {
    ssize_t n = ::pwrite(fd, data + done, static_cast<size_t>(count - done), offset + done);
    if (n < 0 && errno != EINTR) return Failure::fromWrite();
    if (n > 0) done += n;
  }
  return {};
}

std::int64_t readSome(int fd, char* buffer, std::int64_t count, std::int64_t offset) {
  for (;;) {
    ssize_t n = ::pread(fd, buffer, static_cast<size_t>(count), offset);
    if (n >= 0 || errno != EINTR) return n;
  }
}

// Front-to-back like memmove: each chunk is read before anything overwrites it.
Failure moveToFront(int fd, std::int64_t from, std::int64_t count, std::int64_t& moved) {
  moved = 0;
  if (from == 0) {
    moved = count;
    return {};
  }
  std::vector<char> buffer(static_cast<std::size_t>(std::min(count, kChunk)));
  while (moved < count) {
    std::int64_t want =
        std::min<std::int64_t>(static_cast<std::int64_t>(buffer.size()), count - moved);
    std::int64_t got = readSome(fd, buffer.data(), want, from + moved);
    if (got < 0) return Failure::fromRead();
    if (got == 0) break;  // the file shrank meanwhile
    if (Failure failure = writeAll(fd, buffer.data(), got, moved)) return failure;
    moved += got;
  }
  return {};
}

Failure finish(File& file) {
  if (::fsync(file.fd()) != 0) return Failure::fromWrite();
  return file.close() ? Failure{} : Failure::fromWrite();
}
}  // namespace

NXFileWriter::Failure NXFileWriter::writeAt(const std::string& path, std::string_view data,
                                            std::int64_t position) {
  const auto count = static_cast<std::int64_t>(data.size());
  if (position < 0 || position > std::numeric_limits<std::int64_t>::max() - count)
    return Failure{EINVAL, true};
  File file(path, O_WRONLY);
  if (!file.isOpen()) return Failure::fromWrite();
  // Write first, cut after: the old tail is replaced, never lost before the new data is in.
  if (Failure failure = writeAll(file.fd(), data.data(), count, position)) return failure;
  if (::ftruncate(file.fd(), position + count) != 0) return Failure::fromWrite();
  return finish(file);
}

NXFileWriter::Failure NXFileWriter::truncateInPlace(const std::string& path, std::int64_t size,
                                                    std::int64_t position, std::int64_t& offset) {
  offset = 0;
  if (size < 0 || position < 0) return Failure{EINVAL, true};
  File file(path, O_RDWR);
  if (!file.isOpen()) return Failure::fromWrite();
  struct stat info {};
  if (::fstat(file.fd(), &info) != 0) return Failure::fromWrite();
  const auto length = static_cast<std::int64_t>(info.st_size);
  const std::int64_t kept = position >= length ? 0 : std::min(size, length - position);
  if (Failure failure = moveToFront(file.fd(), position, kept, offset)) return failure;
  // The kept bytes reach storage before anything is cut.
  if (::fdatasync(file.fd()) != 0) return Failure::fromWrite();
  // What lies between the moved bytes and the new size reads as zeros, as after emptying.
  if (size > offset && ::ftruncate(file.fd(), offset) != 0) return Failure::fromWrite();
  if (::ftruncate(file.fd(), size) != 0) return Failure::fromWrite();
  return finish(file);
}
