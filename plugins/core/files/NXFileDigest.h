#pragma once

#include <optional>
#include <string>

// Hexadecimal digests of whole files, read as a stream in large pieces through OpenSSL's EVP
// interface: memory stays flat whatever the file's size. Any thread.
class NXFileDigest {
 public:
  // Lower-case hexadecimal (32 digits for MD5, 40 for SHA-1); nothing when the file cannot be
  // opened as a regular file or a read fails.
  static std::optional<std::string> fileMD5HashWithPath(const std::string& path);
  static std::optional<std::string> fileSha1HashWithPath(const std::string& path);
  // SHA-1 for "sha1" in any case, MD5 for anything else.
  static bool selectsSha1(const std::string& algorithm);
};
