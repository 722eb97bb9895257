#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "plugins/core/files/NXFileError.h"

// Reads one byte range of a file: as bytes, or as Base64 text streamed in chunks straight
// into the caller's buffer, so a large file never sits in memory beside its encoding.
class NXFileReader {
 public:
  using Failure = NXFileError::Failure;

  explicit NXFileReader(const std::string& path);
  ~NXFileReader();
  NXFileReader(const NXFileReader&) = delete;
  NXFileReader& operator=(const NXFileReader&) = delete;

  // Why the file could not be opened for reading (a directory cannot).
  Failure failure() const { return failure_; }

  // The inclusive range [start, end] when both are given, else the whole file. A negative
  // start, a start at or past the end, or an end before the start select nothing; the end
  // is capped at the last byte, so the length never exceeds what the file holds.
  void selectRange(std::optional<std::int64_t> start, std::optional<std::int64_t> end);
  std::int64_t length() const { return length_; }
  static std::int64_t base64Length(std::int64_t bytes) { return (bytes + 2) / 3 * 4; }

  Failure appendBytes(std::string& out) const;
  // Room in `out` for the encoding of the range and `extra` characters more.
  void reserveBase64(std::string& out, std::size_t extra) const;
  // Appends base64Length(length()) characters.
  Failure appendBase64(std::string& out) const;

 private:
  // Reads up to `count` bytes at `offset`; fewer only at the end of the file.
  Failure readAt(char* buffer, std::int64_t count, std::int64_t offset, std::int64_t& got) const;

  int fd_ = -1;
  std::int64_t size_ = 0;
  std::int64_t start_ = 0;
  std::int64_t length_ = 0;
  Failure failure_;
};
