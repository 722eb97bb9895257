/*
 * Unpacks an archive into a temporary folder beside the destination and then moves the result into
 * place. extract sets the order: the declared entry count and sizes are checked before anything is
 * written, entries are unpacked one by one in archive order, and moveIntoPlace runs only if all of
 * them succeeded. The bytes really produced are added up in written_ across all entries, so one
 * object serves one extraction. The temporary folder is cleaned up after success and failure
 * alike.
 */
#include "host/zip/ZVZipExtractor.h"
#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/ZipLibrary.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kBufferSize = 256 * 1024;

struct ArchiveCloser {
  // The archive is only read, so it is discarded rather than closed with a write-back.
  void operator()(zip_t* archive) const { ZipLibrary::api().zip_discard(archive); }
};
struct FileCloser {
  void operator()(zip_file_t* file) const { ZipLibrary::api().zip_fclose(file); }
};

// The Unix mode an archive stored for an entry; 0 when it stored none.
mode_t unixModeOf(zip_t* archive, zip_uint64_t index) {
  zip_uint8_t system = 0;
  zip_uint32_t attributes = 0;
  if (ZipLibrary::api().zip_file_get_external_attributes(archive, index, 0, &system, &attributes) !=
          0 ||
      system != ZIP_OPSYS_UNIX) {
    return 0;
  }
  // The mode sits in the upper 16 bits: 0x81A40000 gives 0x81A4, which is octal 0100644, a regular
  // file with mode 0644.
  return static_cast<mode_t>(attributes >> 16);
}

// Owner read and write always; execute bits kept; nothing set-id or sticky.
mode_t fileModeOf(mode_t stored) {
  // For example, 04755 becomes 0755, 0444 becomes 0644, and a missing mode becomes 0644.
  return stored == 0 ? 0644 : ((stored & 0777) | S_IRUSR | S_IWUSR);
}

// Describes a link itself rather than its target. When lstat fails the result is all zeros, so no
// file type test matches it.
struct stat lstatOf(const fs::path& path, bool& exists) {
  struct stat info {};
  exists = ::lstat(path.c_str(), &info) == 0;
  return info;
}

fs::path makeStaging(const fs::path& destination) {
  std::error_code error;
  fs::path parent = destination.parent_path();
  fs::create_directories(parent, error);
  // Sharing the destination's parent lets the later rename stay within one file system. mkdtemp
  // replaces the X's in the string itself, so pattern then holds the real folder name.
  std::string pattern = (parent / ("." + destination.filename().string() + ".unzip-XXXXXX"));
  return ::mkdtemp(pattern.data()) == nullptr ? fs::path() : fs::path(pattern);
}

}  // namespace

bool ZVZipExtractor::isSafeEntryName(std::string_view name) {
  if (name.empty() || name.front() == '/' || name.find('\0') != std::string_view::npos) {
    return false;
  }
  // Whole components are compared: "a/../b" is refused, while "a..b" is an ordinary name.
  for (const auto& component : fs::path(name)) {
    if (component == "..") return false;
  }
  return true;
}

bool ZVZipExtractor::extract(const std::string& zipPath, const std::string& destination) {
  if (zipPath.empty() || destination.empty() || ZipLibrary::load() == nullptr) return false;
  int error = 0;
  std::unique_ptr<zip_t, ArchiveCloser> archive(
      ZipLibrary::api().zip_open(zipPath.c_str(), ZIP_RDONLY, &error));
  if (archive == nullptr || !withinDeclaredLimits(archive.get())) return false;
  fs::path target = fs::path(destination).lexically_normal();
  // "/x/out/" ends in an empty file name; its parent path is "/x/out", from which the temporary
  // folder's name and place can be derived.
  if (!target.has_filename()) target = target.parent_path();
  fs::path staging = makeStaging(target);
  if (staging.empty()) return false;
  bool done = extractEntries(archive.get(), staging) && moveIntoPlace(staging, target);
  std::error_code ignored;
  // After a plain rename there is nothing left here to remove. After a merge this clears the
  // emptied folders and the files that were not moved.
  fs::remove_all(staging, ignored);
  return done;
}

bool ZVZipExtractor::withinDeclaredLimits(zip_t* archive) const {
  zip_int64_t count = ZipLibrary::api().zip_get_num_entries(archive, 0);
  // The sign is tested before the cast, which would turn a negative count into a huge one.
  if (count < 0 || static_cast<std::uint64_t>(count) > limits_.maxEntries) return false;
  std::uint64_t total = 0;
  for (zip_int64_t index = 0; index < count; ++index) {
    zip_stat_t stat;
    if (ZipLibrary::api().zip_stat_index(archive, index, 0, &stat) != 0) return false;
    // An entry that states no size adds nothing here; copyData still counts its real bytes.
    if (stat.valid & ZIP_STAT_SIZE) total += stat.size;
    if (total > limits_.maxTotalBytes) return false;
  }
  return true;
}

bool ZVZipExtractor::extractEntries(zip_t* archive, const fs::path& staging) {
  zip_int64_t count = ZipLibrary::api().zip_get_num_entries(archive, 0);
  for (zip_int64_t index = 0; index < count; ++index) {
    if (!extractEntry(archive, index, staging)) return false;
  }
  return true;
}

bool ZVZipExtractor::extractEntry(zip_t* archive, std::uint64_t index, const fs::path& staging) {
  const char* raw = ZipLibrary::api().zip_get_name(archive, index, ZIP_FL_ENC_GUESS);
  // One unacceptable name fails the whole archive instead of being skipped.
  if (raw == nullptr || !isSafeEntryName(raw)) return false;
  std::string_view name(raw);
  mode_t stored = unixModeOf(archive, index);
  std::error_code error;
  // Either mark is enough for a folder: a trailing slash or the stored Unix mode.
  if (name.back() == '/' || S_ISDIR(stored)) {
    fs::create_directories(staging / name, error);
    return !error;
  }
  // Links would let a later entry write through them; devices and pipes are no files. Many
  // makers (Python's zipfile among them) store permission bits without a file type: a file.
  if ((stored & S_IFMT) != 0 && !S_ISREG(stored)) return true;
  // Normalising makes "a/./b" and "a/b" the same path.
  fs::path path = (staging / name).lexically_normal();
  // Archives need not list their folders, so missing parents are created here.
  fs::create_directories(path.parent_path(), error);
  if (error) return false;
  std::unique_ptr<zip_file_t, FileCloser> file(
      ZipLibrary::api().zip_fopen_index(archive, index, 0));
  return file != nullptr && writeFile(file.get(), path, fileModeOf(stored));
}

bool ZVZipExtractor::writeFile(zip_file_t* file, const fs::path& path, mode_t mode) {
  constexpr int kFlags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
  // With O_EXCL and O_NOFOLLOW this only ever creates a new file. The process umask can still
  // clear bits of mode.
  int fd = ::open(path.c_str(), kFlags, mode);
  if (fd < 0 && errno == EEXIST) {
    // The same name twice in one archive: the later entry wins only when overwriting.
    bool exists = false;
    struct stat info = lstatOf(path, exists);
    // A folder already unpacked under this name cannot become a file, so the archive is refused.
    if (!S_ISREG(info.st_mode)) return false;
    // The earlier entry stays, and this one's data is neither read nor counted.
    if (!overwrite_) return true;
    // Removing and recreating the file gives it the later entry's mode as well as its data.
    if (::unlink(path.c_str()) != 0) return false;
    fd = ::open(path.c_str(), kFlags, mode);
  }
  if (fd < 0) return false;
  bool copied = copyData(file, fd);
  // close runs even when copying failed, and an error from it fails the entry too.
  return ::close(fd) == 0 && copied;
}

bool ZVZipExtractor::copyData(zip_file_t* file, int fd) {
  std::vector<char> buffer(kBufferSize);
  for (;;) {
    zip_int64_t count = ZipLibrary::api().zip_fread(file, buffer.data(), buffer.size());
    // libzip also reports a checksum mismatch as a read error, so damaged data ends the extraction
    // here.
    if (count < 0) return false;
    if (count == 0) return true;
    // Counted as written, since declared sizes are only the archive's word.
    written_ += static_cast<std::uint64_t>(count);
    // Tested before the write, so the block that would pass the limit does not reach the disk.
    if (written_ > limits_.maxTotalBytes) return false;
    if (!AtomicFile::writeAll(fd, {buffer.data(), static_cast<std::size_t>(count)})) return false;
  }
}

bool ZVZipExtractor::merge(const fs::path& from, const fs::path& to, bool apply) {
  std::error_code error;
  for (fs::directory_iterator walk(from, error), end; !error && walk != end;
       walk.increment(error)) {
    fs::path target = to / walk->path().filename();
    bool exists = false;
    struct stat existing = lstatOf(target, exists);
    bool isFolder = walk->is_directory(error);
    // Only a folder present on both sides is descended into. One that is new to the destination
    // falls through to the rename, which moves its whole subtree at once.
    if (isFolder && exists) {
      // lstat does not report a link as a folder, so a destination link to a folder is refused
      // here and not entered.
      if (!S_ISDIR(existing.st_mode) || !merge(walk->path(), target, apply)) return false;
      continue;
    }
    if (exists && S_ISDIR(existing.st_mode)) return false;
    // Without overwriting, the existing file stays and the staged one is left for extract to
    // delete.
    if (exists && !overwrite_) continue;
    // rename replaces a file or a link at the target itself, never what a link points to.
    if (apply && ::rename(walk->path().c_str(), target.c_str()) != 0) return false;
  }
  return !error;
}

bool ZVZipExtractor::moveIntoPlace(const fs::path& staging, const fs::path& destination) {
  bool exists = false;
  struct stat info = lstatOf(destination, exists);
  // With no destination yet, the staged folder itself becomes it in a single rename.
  if (!exists) return ::rename(staging.c_str(), destination.c_str()) == 0;
  if (!S_ISDIR(info.st_mode)) return false;
  // The moving pass starts only when the checking pass has accepted the whole tree, so a conflict
  // deep inside is found before the first file moves.
  return merge(staging, destination, false) && merge(staging, destination, true);
}
