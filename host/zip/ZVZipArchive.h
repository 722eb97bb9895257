// The host's zip archive facility over libzip: packing a folder's contents or a list of
// files, and extracting an archive into a folder. Each operation answers success as a
// boolean and works on the calling thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Bounds on what one extraction may produce: archives are page input, and a small archive
// can claim or inflate to far more than the disk holds.
struct ZVZipLimits {
  static constexpr std::uint64_t kDefaultMaxTotalBytes = 4ull << 30;
  static constexpr std::uint64_t kDefaultMaxEntries = 100'000;

  // Uncompressed bytes of every file together.
  std::uint64_t maxTotalBytes = kDefaultMaxTotalBytes;
  std::uint64_t maxEntries = kDefaultMaxEntries;
};

class ZVZipArchive {
 public:
  // Packs everything below `directory` under names relative to it, folders included. Links
  // and special files are left out (never followed), and so is the archive itself when it
  // lies inside. Fails without touching anything when `zipPath` exists already.
  static bool createArchiveAtPath_withContentsOfDirectory(const std::string& zipPath,
                                                          const std::string& directory);
  // Packs each regular file under its own name, flat.
  static bool createArchiveAtPath_withFiles(const std::string& zipPath,
                                            const std::vector<std::string>& files);
  // Extracts into `destination` (created when missing), replacing existing files when
  // `overwrite` is set and keeping them otherwise. Nothing lands outside the destination:
  // absolute entry names or names with ".." fail the whole archive, link entries are
  // skipped. An archive that is corrupt or over the limits leaves the destination as it was.
  static bool extractArchiveAtPath_toDirectory_overwrite(const std::string& zipPath,
                                                         const std::string& destination,
                                                         bool overwrite,
                                                         const ZVZipLimits& limits = {});
};
