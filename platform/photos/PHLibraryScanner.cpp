/*
 * Compares the files on disk with the stored rows by relative path and hands the store the
 * difference. A walk of the folder yields candidate files and album names; the scan then treats a
 * file as unchanged, changed or new, and probes only the last two kinds. The store is read before
 * the walk and written at most once after it, so the loop works on an in-memory copy of the index.
 */
#include "platform/photos/PHLibraryScanner.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <unordered_map>

#include "platform/photos/PHMediaProbe.h"

namespace fs = std::filesystem;

namespace {

// These five fields decide whether an unchanged file's row is written again, so a further mark
// must be compared here too, or a change to it alone would go unnoticed.
bool sameMarks(const PHAssetRecord& a, const PHAssetRecord& b) {
  return a.favorite == b.favorite && a.hidden == b.hidden && a.deleted == b.deleted &&
         a.cloudMs == b.cloudMs && a.cloudFail == b.cloudFail;
}

// The folder holding the file directly, "" at the top.
std::string albumOf(const std::string& path) {
  const auto slash = path.rfind('/');
  // "Trips/Rome/a.jpg" gives "Trips/Rome", the same form in which walk() lists that folder as an
  // album.
  return slash == std::string::npos ? "" : path.substr(0, slash);
}

}  // namespace

std::vector<PHLibraryScanner::Found> PHLibraryScanner::walk(
    std::vector<std::string>& albums) const {
  std::vector<Found> found;
  std::error_code error;
  fs::recursive_directory_iterator it(folder_, fs::directory_options::skip_permission_denied,
                                      error);
  for (; !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
    const fs::path& path = it->path();
    const std::string name = path.filename().string();
    // Hidden entries (".DS_Store", half-written temporaries) are not the user's media.
    if (name.empty() || name[0] == '.') {
      if (it->is_directory(error)) it.disable_recursion_pending();
      continue;
    }
    // lstat describes a link itself, not its target, so a link is neither a directory nor a
    // regular file below and is skipped.
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) continue;
    if (S_ISDIR(info.st_mode)) {
      albums.push_back(path.lexically_relative(folder_).generic_string());
      continue;
    }
    if (!S_ISREG(info.st_mode) || !PHMediaProbe::kindOfName(name)) continue;
    // Whole nanoseconds keep the comparison in scan() exact: 2 s and 5 ns become 2000000005.
    const std::int64_t modified =
        static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec;
    found.push_back({path.lexically_relative(folder_).generic_string(), path.string(),
                     static_cast<std::int64_t>(info.st_size), modified});
  }
  return found;
}

bool PHLibraryScanner::scan() {
  std::vector<PHAssetRecord> existing;
  if (!store_.readAll(existing)) return false;
  // The path is the key, so a renamed file counts as a new one and its old row is removed. The
  // pointers stay valid because `existing` is not resized afterwards.
  std::unordered_map<std::string, PHAssetRecord*> byPath;
  for (PHAssetRecord& record : existing) byPath[record.path] = &record;

  std::vector<std::string> albums;
  std::vector<PHAssetRecord> writes;
  std::unordered_map<std::string, bool> seen;
  for (const Found& file : walk(albums)) {
    auto known = byPath.find(file.path);
    PHAssetRecord* old = known != byPath.end() ? known->second : nullptr;
    if (old != nullptr) seen[file.path] = true;
    if (old != nullptr && old->fileSize == file.size && old->modified == file.modified) {
      PHAssetRecord marked = *old;
      flags_.apply(marked);
      marked.album = albumOf(file.path);
      if (!sameMarks(marked, *old) || marked.album != old->album) {
        writes.push_back(std::move(marked));
      }
      continue;
    }
    // Starting from the old record keeps its rowID, which makes the store update that row instead
    // of inserting another.
    PHAssetRecord record = old != nullptr ? *old : PHAssetRecord{};
    record.path = file.path;
    record.album = albumOf(file.path);
    record.filename = fs::path(file.path).filename().string();
    record.fileSize = file.size;
    record.modified = file.modified;
    if (!PHMediaProbe::probe(file.file, static_cast<double>(file.modified) / 1e9, record)) {
      // Not (or no longer) readable media: it leaves the index.
      if (old != nullptr) seen.erase(file.path);
      continue;
    }
    flags_.apply(record);
    writes.push_back(std::move(record));
  }
  std::vector<std::int64_t> removed;
  for (const PHAssetRecord& record : existing) {
    if (!seen.count(record.path)) removed.push_back(record.rowID);
  }
  std::vector<PHLibraryStore::Album> before = store_.albums();
  // The store returns albums ordered by name, so both lists must be sorted before they are
  // compared position by position.
  std::sort(albums.begin(), albums.end());
  bool albumsChanged = before.size() != albums.size();
  for (std::size_t i = 0; !albumsChanged && i < albums.size(); ++i) {
    albumsChanged = before[i].name != albums[i];
  }
  if (writes.empty() && removed.empty() && !albumsChanged) return false;
  return store_.write(writes, removed, albums);
}
