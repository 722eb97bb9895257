/*
 * Computes the MD5 or SHA-1 of a file through the EVP functions held in a crypto library table.
 * Both digest methods pass digestOf a path and a pointer to the matching table member; it opens
 * the file, feeds it piece by piece into one EVP context and formats the final bytes as text.
 * Every failure, be it the library, the file or a hash call, comes back as the same empty
 * optional.
 */
#include "plugins/core/files/NXFileDigest.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <vector>

#include "platform/foundation/ASCIIText.h"
#include "platform/foundation/CryptoLibrary.h"

namespace {

// Large reads keep the digest bound by the hash, not by system calls.
constexpr std::size_t kReadSize = 1 << 20;

// Lets the unique_ptr in digestOf free the context on each of its early returns.
struct DigestFreer {
  void operator()(EVP_MD_CTX* context) const { CryptoLibrary::api().EVP_MD_CTX_free(context); }
};

// Owns one descriptor for the length of a digest. Copying is deleted because two owners would
// close the same descriptor twice.
class ReadFile {
 public:
  explicit ReadFile(const std::string& path) : fd_(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {}
  ~ReadFile() {
    if (fd_ >= 0) ::close(fd_);
  }
  ReadFile(const ReadFile&) = delete;
  ReadFile& operator=(const ReadFile&) = delete;

  // A directory opens too, but reading it fails: only regular files are streams.
  bool isRegular() const {
    struct stat info {};
    return fd_ >= 0 && ::fstat(fd_, &info) == 0 && S_ISREG(info.st_mode);
  }
  // Bytes read, 0 at the end, -1 on failure.
  ssize_t read(std::vector<unsigned char>& buffer) const {
    ssize_t count = 0;
    // A signal can interrupt the call before any byte arrives; that is retried rather than
    // reported as a failed read.
    do {
      count = ::read(fd_, buffer.data(), buffer.size());
    } while (count < 0 && errno == EINTR);
    return count;
  }
  void adviseSequential() const { ::posix_fadvise(fd_, 0, 0, POSIX_FADV_SEQUENTIAL); }

 private:
  int fd_;
};

std::string hex(const unsigned char* bytes, unsigned length) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text;
  text.reserve(length * 2);
  // The high half of each byte comes first and zeros are kept: 0x0a becomes "0a", so the text is
  // exactly twice the byte count.
  for (unsigned i = 0; i < length; ++i) {
    text += kDigits[bytes[i] >> 4];
    text += kDigits[bytes[i] & 0x0f];
  }
  return text;
}

// `kind` picks the digest from the library's table.
std::optional<std::string> digestOf(const std::string& path,
                                    decltype(&::EVP_md5) CryptoLibrary::*kind) {
  const CryptoLibrary* crypto = CryptoLibrary::load();
  if (crypto == nullptr) return std::nullopt;
  ReadFile file(path);
  if (!file.isRegular()) return std::nullopt;
  file.adviseSequential();
  std::unique_ptr<EVP_MD_CTX, DigestFreer> context(crypto->EVP_MD_CTX_new());
  // OpenSSL reports success as 1. The member pointer is called here to obtain the algorithm.
  if (context == nullptr ||
      crypto->EVP_DigestInit_ex(context.get(), (crypto->*kind)(), nullptr) != 1) {
    return std::nullopt;
  }
  std::vector<unsigned char> buffer(kReadSize);
  for (;;) {
    const ssize_t count = file.read(buffer);
    if (count < 0) return std::nullopt;
    // An empty file gets here on the first pass and still yields a digest, that of no bytes.
    if (count == 0) break;
    if (crypto->EVP_DigestUpdate(context.get(), buffer.data(), static_cast<std::size_t>(count)) !=
        1) {
      return std::nullopt;
    }
  }
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned length = 0;
  if (crypto->EVP_DigestFinal_ex(context.get(), digest, &length) != 1) return std::nullopt;
  return hex(digest, length);
}

}  // namespace

std::optional<std::string> NXFileDigest::fileMD5HashWithPath(const std::string& path) {
  return digestOf(path, &CryptoLibrary::EVP_md5);
}

std::optional<std::string> NXFileDigest::fileSha1HashWithPath(const std::string& path) {
  return digestOf(path, &CryptoLibrary::EVP_sha1);
}

bool NXFileDigest::selectsSha1(const std::string& algorithm) {
  return ASCIIText::equalsIgnoringCase(algorithm, "sha1");
}
