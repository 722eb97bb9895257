#pragma once

#include <optional>
#include <string>
#include <string_view>

// State that must survive a crash is replaced whole: written to a temporary file beside the
// target, flushed to disk, then renamed over it. Readers see the old file or the new one.
class AtomicFile {
 public:
  // Creates missing parent folders. Answers false (leaving the old file) on any failure.
  // `mode` is the new file's permission bits (before the umask).
  static bool write(const std::string& path, std::string_view bytes, unsigned mode = 0644);
  // The whole file, or nullopt when it cannot be read.
  static std::optional<std::string> read(const std::string& path);
  // Writes every byte to an open descriptor, retrying interrupted writes; false on failure.
  static bool writeAll(int fd, std::string_view bytes);
};
