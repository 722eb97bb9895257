/*
 * Packs a folder tree or a flat list of files into a new zip archive, and passes extraction on to
 * ZVZipExtractor. Both packing calls refuse a target that exists, gather their full entry list and
 * only then call writeArchive, so an unreadable folder or an unsuitable file fails before any
 * archive is opened. An entry's name, not its source, decides whether it is stored as a folder.
 */
#include "host/zip/ZVZipArchive.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <filesystem>

#include "host/zip/ZVZipExtractor.h"
#include "platform/foundation/ZipLibrary.h"

namespace fs = std::filesystem;

namespace {

constexpr zip_uint32_t kDeflateLevel = 6;

struct Entry {
  fs::path source;
  std::string name;  // a folder's name ends with "/"
};

// libzip writes no file at all for an archive without entries; an empty archive is just the
// end record (signature, then zeros).
bool writeEmptyArchive(const std::string& zipPath) {
  // Four bytes are given and the other 18 are zero-initialised, which makes the 22 bytes of an end
  // record without a comment.
  constexpr std::array<unsigned char, 22> kEndRecord{'P', 'K', 5, 6};
  // O_EXCL fails if something took the path after the caller's check. It also means that the file
  // unlinked below is one this call created.
  int fd = ::open(zipPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  bool written =
      ::write(fd, kEndRecord.data(), kEndRecord.size()) == static_cast<ssize_t>(kEndRecord.size());
  // close comes first in the expression so that it runs even after a failed write, and its own
  // failure counts as well.
  written = ::close(fd) == 0 && written;
  if (!written) ::unlink(zipPath.c_str());
  return written;
}

bool addEntry(zip_t* archive, const Entry& entry) {
  // back() needs a non-empty name, which both collecting functions provide.
  if (entry.name.back() == '/') {
    return ZipLibrary::api().zip_dir_add(archive, entry.name.c_str(), ZIP_FL_ENC_UTF_8) >= 0;
  }
  // Start 0 and length -1 mean the whole file. libzip reads it only in zip_close, so the file has
  // to stay in place until then.
  zip_source_t* source =
      ZipLibrary::api().zip_source_file_create(entry.source.c_str(), 0, -1, nullptr);
  if (source == nullptr) return false;
  zip_int64_t index =
      ZipLibrary::api().zip_file_add(archive, entry.name.c_str(), source, ZIP_FL_ENC_UTF_8);
  if (index < 0) {
    // zip_file_add takes over the source only when it succeeds; after a failure it must be freed
    // here.
    ZipLibrary::api().zip_source_free(source);
    return false;
  }
  // libzip defaults to zlib's slowest level; 6, as zip tools use, is over three times faster.
  return ZipLibrary::api().zip_set_file_compression(archive, index, ZIP_CM_DEFLATE,
                                                    kDeflateLevel) == 0;
}

// libzip writes the archive under a temporary name beside it and renames it when complete,
// so a failure leaves no half archive behind.
bool writeArchive(const std::string& zipPath, const std::vector<Entry>& entries) {
  // Handled before the library is loaded, as the empty archive does not need it.
  if (entries.empty()) return writeEmptyArchive(zipPath);
  if (ZipLibrary::load() == nullptr) return false;
  int error = 0;
  zip_t* archive = ZipLibrary::api().zip_open(zipPath.c_str(), ZIP_CREATE | ZIP_EXCL, &error);
  if (archive == nullptr) return false;
  for (const Entry& entry : entries) {
    if (!addEntry(archive, entry)) {
      ZipLibrary::api().zip_discard(archive);
      return false;
    }
  }
  // The reading, compressing and writing happen here. When it fails the handle is still open, and
  // zip_discard frees it.
  if (ZipLibrary::api().zip_close(archive) != 0) {
    ZipLibrary::api().zip_discard(archive);
    return false;
  }
  return true;
}

std::string canonicalOrEmpty(const fs::path& path) {
  std::error_code error;
  // The weak form accepts a path whose last parts do not exist yet, as is the case for the archive
  // about to be written.
  fs::path result = fs::weakly_canonical(path, error);
  return error ? std::string() : result.string();
}

bool collectFolder(const fs::path& folder, const std::string& skipped,
                   std::vector<Entry>& entries) {
  std::error_code error;
  fs::recursive_directory_iterator walk(folder, error);
  // The iterator does not descend into linked folders by default. An error from opening or
  // advancing ends the loop and makes the result false.
  for (; !error && walk != fs::recursive_directory_iterator(); walk.increment(error)) {
    fs::file_status status = walk->symlink_status(error);
    if (error) return false;
    // For folder /a, the file /a/b/c.txt becomes "b/c.txt" and the folder /a/b becomes "b/".
    std::string name = walk->path().lexically_relative(folder).generic_string();
    if (fs::is_directory(status)) {
      entries.push_back({walk->path(), name + "/"});
    } else if (fs::is_regular_file(status) && walk->path().string() != skipped) {
      entries.push_back({walk->path(), name});
    }
  }
  return !error;
}

}  // namespace

bool ZVZipArchive::createArchiveAtPath_withContentsOfDirectory(const std::string& zipPath,
                                                               const std::string& directory) {
  std::error_code error;
  // symlink_status looks at the path itself, so even a dangling link there counts as existing.
  if (zipPath.empty() || fs::exists(fs::symlink_status(zipPath, error))) return false;
  // Links in the given path are resolved first, so a link to a folder is accepted. The walked
  // paths then have the same resolved form as the skipped archive path and can be compared as
  // text.
  fs::path folder = canonicalOrEmpty(directory);
  if (folder.empty() || !fs::is_directory(fs::symlink_status(folder, error))) return false;
  std::vector<Entry> entries;
  if (!collectFolder(folder, canonicalOrEmpty(zipPath), entries)) return false;
  // Directory walks have no fixed order; sorting gives one and puts a folder before its contents,
  // as "b/" is a prefix of "b/c.txt".
  std::sort(entries.begin(), entries.end(),
            [](const Entry& a, const Entry& b) { return a.name < b.name; });
  return writeArchive(zipPath, entries);
}

bool ZVZipArchive::createArchiveAtPath_withFiles(const std::string& zipPath,
                                                 const std::vector<std::string>& files) {
  std::error_code error;
  if (zipPath.empty() || fs::exists(fs::symlink_status(zipPath, error))) return false;
  std::vector<Entry> entries;
  for (const std::string& file : files) {
    // One missing path, folder or link fails the whole call.
    if (!fs::is_regular_file(fs::symlink_status(file, error))) return false;
    // Only the last path component is kept, so /x/a.txt and /y/a.txt collide as "a.txt".
    // zip_file_add refuses the second, and the call fails.
    entries.push_back({file, fs::path(file).filename().string()});
  }
  return writeArchive(zipPath, entries);
}

bool ZVZipArchive::extractArchiveAtPath_toDirectory_overwrite(const std::string& zipPath,
                                                              const std::string& destination,
                                                              bool overwrite,
                                                              const ZVZipLimits& limits) {
  // A new extractor for each call starts its count of written bytes at zero.
  return ZVZipExtractor(limits, overwrite).extract(zipPath, destination);
}
