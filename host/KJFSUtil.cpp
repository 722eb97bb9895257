/*
 * Adds up file sizes below a path without throwing on file system errors. The entry point settles
 * plain files and missing paths itself and hands folders to one template that walks either a flat
 * or a recursive iterator.
 */
#include "host/KJFSUtil.h"

#include <filesystem>

namespace fs = std::filesystem;

namespace {
// Iterators advance with an error code: a folder that vanishes mid-walk ends the walk
// instead of throwing.
template <class Iterator>
std::int64_t measure(Iterator item, std::int64_t& dirCount, std::int64_t& fileCount) {
  std::int64_t size = 0;
  std::error_code error;
  for (; item != Iterator(); item.increment(error)) {
    // The status of the item itself, not of a link's target, so a link counts as an item but adds
    // no bytes.
    fs::file_status status = item->symlink_status(error);
    if (fs::is_directory(status)) {
      ++dirCount;
      continue;
    }
    ++fileCount;
    if (!fs::is_regular_file(status)) continue;
    std::uintmax_t bytes = item->file_size(error);
    // A file whose size cannot be read stays counted and adds nothing.
    if (!error) size += static_cast<std::int64_t>(bytes);
  }
  return size;
}
}  // namespace

std::int64_t KJFSUtil::folderSizeAtPath_deep_dirCount_fileCount(const std::string& path, bool deep,
                                                                std::int64_t& dirCount,
                                                                std::int64_t& fileCount) {
  dirCount = 0;
  fileCount = 0;
  std::error_code error;
  fs::file_status status = fs::symlink_status(path, error);
  if (error) return 0;
  if (fs::is_regular_file(status)) {
    std::uintmax_t bytes = fs::file_size(path, error);
    return error ? 0 : static_cast<std::int64_t>(bytes);
  }
  if (!fs::is_directory(status)) return 0;
  constexpr auto options = fs::directory_options::skip_permission_denied;
  if (deep)
    return measure(fs::recursive_directory_iterator(path, options, error), dirCount, fileCount);
  // An iterator that fails to open equals the end iterator, so the walk yields zero.
  return measure(fs::directory_iterator(path, options, error), dirCount, fileCount);
}
