#pragma once

#include <cstdint>
#include <string>

// File system measurements the host offers its modules.
class KJFSUtil {
 public:
  // The bytes of the regular files below `path` (its direct children only unless `deep`),
  // counting the directories and the other items met on the way. Links are counted as items,
  // never followed. A file answers its own size with both counts zero; a missing path zero.
  static std::int64_t folderSizeAtPath_deep_dirCount_fileCount(const std::string& path, bool deep,
                                                               std::int64_t& dirCount,
                                                               std::int64_t& fileCount);
};
