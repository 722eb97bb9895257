/*
 * Derives the standard folders from one home path guarded by a mutex, composing paths without
 * touching the file system.
 */
#include "platform/foundation/NSPathUtilities.h"

#include <filesystem>
#include <mutex>

namespace {
std::mutex& homeLock() {
  static std::mutex lock;
  return lock;
}

std::string& homeSlot() {
  static std::string home;
  return home;
}

const char* subfolder(NSSearchPathDirectory directory) {
  switch (directory) {
    case NSLibraryDirectory:
      return "Library";
    case NSDocumentDirectory:
      return "Documents";
    case NSCachesDirectory:
      return "Library/Caches";
  }
  // Reached by values outside the enum; the null makes the search answer an empty list.
  return nullptr;
}
}  // namespace

std::string NSHomeDirectory() {
  std::lock_guard guard(homeLock());
  // The copy is made while the guard is held, so a later change of home cannot disturb the
  // caller's string.
  return homeSlot();
}

void NSSetHomeDirectory(const std::string& path) {
  std::lock_guard guard(homeLock());
  homeSlot() = path;
}

std::vector<std::string> NSSearchPathForDirectoriesInDomains(NSSearchPathDirectory directory,
                                                             NSSearchPathDomainMask domainMask,
                                                             bool) {
  std::string home = NSHomeDirectory();
  const char* folder = subfolder(directory);
  if (home.empty() || folder == nullptr || (domainMask & NSUserDomainMask) == 0) return {};
  return {(std::filesystem::path(home) / folder).string()};
}

std::string NSTemporaryDirectory() {
  const std::string home = NSHomeDirectory();
  if (home.empty()) return "";
  // The empty last element adds the trailing separator: home "/a" gives "/a/tmp/".
  return (std::filesystem::path(home) / "tmp" / "").string();
}
