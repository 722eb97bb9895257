// One extraction of a zip archive into a folder, staged so that a refused or broken archive
// changes nothing: entries are written into a fresh folder beside the destination and moved
// into it only once every entry has been read and checked.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "host/zip/ZVZipArchive.h"

typedef struct zip zip_t;
typedef struct zip_file zip_file_t;

class ZVZipExtractor {
 public:
  ZVZipExtractor(ZVZipLimits limits, bool overwrite) : limits_(limits), overwrite_(overwrite) {}

  bool extract(const std::string& zipPath, const std::string& destination);

  // A relative name whose components are never "..": it cannot leave the folder.
  static bool isSafeEntryName(std::string_view name);

 private:
  bool withinDeclaredLimits(zip_t* archive) const;
  bool extractEntries(zip_t* archive, const std::filesystem::path& staging);
  bool extractEntry(zip_t* archive, std::uint64_t index, const std::filesystem::path& staging);
  bool writeFile(zip_file_t* file, const std::filesystem::path& path, mode_t mode);
  bool copyData(zip_file_t* file, int fd);
  // Two passes over the staged tree: the first only checks that every entry fits the
  // destination (no file where a folder is needed, no link followed), the second moves.
  bool merge(const std::filesystem::path& from, const std::filesystem::path& to, bool apply);
  bool moveIntoPlace(const std::filesystem::path& staging,
                     const std::filesystem::path& destination);

  ZVZipLimits limits_;
  bool overwrite_;
  std::uint64_t written_ = 0;
};
