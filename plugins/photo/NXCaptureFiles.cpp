/*
 * Writes encoded images and copied recordings to their target paths and deletes recordings that
 * are no longer needed. Images go through AtomicFile, while copies stream in chunks of 1 MiB so a
 * long video is never held whole in memory. Failures come back as false, and a failed copy takes
 * its temporary file away again.
 */
#include "plugins/photo/NXCaptureFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "platform/foundation/AtomicFile.h"

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kCopyChunk = 1 << 20;

bool copyInto(std::ifstream& source, int fd) {
  std::vector<char> chunk(kCopyChunk);
  while (source) {
    source.read(chunk.data(), static_cast<std::streamsize>(chunk.size()));
    // The last read is usually short and sets the fail bit, yet its bytes count, so they are
    // written before the loop tests the stream.
    const auto count = static_cast<std::size_t>(source.gcount());
    if (count > 0 && !AtomicFile::writeAll(fd, std::string_view(chunk.data(), count))) {
      return false;
    }
  }
  // Tells a finished file from a read error, which also ends the loop.
  return source.eof();
}

}  // namespace

bool NXCaptureFiles::writeImage(const Ref<UIImage>& image, long encodingType, double jpegQuality,
                                const std::string& path) {
  if (image == nullptr || path.empty()) return false;
  std::optional<ImageBytes> bytes =
      encodingType == 0 ? image->PNGRepresentation() : image->JPEGRepresentation(jpegQuality);
  if (!bytes || bytes->empty()) return false;
  return AtomicFile::write(
      path, std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
}

bool NXCaptureFiles::copyFile(const std::string& from, const std::string& to) {
  if (from.empty() || to.empty()) return false;
  std::ifstream source(from, std::ios::binary);
  if (!source) return false;
  // Beside the target, so the rename stays on one file system.
  std::string temporary = to + ".XXXXXX";
  const int fd = ::mkstemp(temporary.data());
  if (fd < 0) return false;
  // mkstemp makes the file private; the result is an ordinary document.
  ::fchmod(fd, 0644);
  // The data is flushed before the rename, so the new name does not appear ahead of its contents.
  bool copied = copyInto(source, fd) && ::fsync(fd) == 0;
  // close stands on the left so that it runs even when the copy has failed.
  copied = ::close(fd) == 0 && copied;
  std::error_code error;
  if (copied) fs::rename(temporary, to, error);
  if (!copied || error) {
    fs::remove(temporary, error);
    return false;
  }
  return true;
}

void NXCaptureFiles::removeRecording(const std::string& path, const std::string& folder) {
  std::error_code error;
  if (path.empty() || folder.empty()) return;
  const fs::path canonicalFolder = fs::weakly_canonical(folder, error);
  const fs::path recording = fs::weakly_canonical(path, error);
  // Both paths are resolved first, so ".." and links cannot lead elsewhere; a file in a subfolder
  // is refused too.
  if (error || recording.parent_path() != canonicalFolder) return;
  fs::remove(recording, error);
  fs::remove(fs::path(recording).replace_extension("largeThumbnail"), error);
}
