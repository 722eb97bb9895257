#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "host/storage/MVRStorage.h"

// Moves the data of the two files older hosts kept in the application's data folder into
// the store, once per start: "storage.plist" (a property list dictionary) when present,
// otherwise "egarotsn" (the same dictionary as an enciphered keyed archive). Only text-to-
// text pairs move. A file is deleted only after its pairs are committed, so a failing store
// keeps it for the next start; a file that cannot be parsed or deciphered holds nothing to
// keep and is deleted.
class LegacyStorageMigration {
 public:
  static constexpr const char* kPropertyListName = "storage.plist";
  static constexpr const char* kArchiveName = "egarotsn";
  // Only used to read old data; callers take it from a setting with this default.
  static constexpr const char* kDefaultLegacyKey = "mwpfqzrtkbhxagve";
  static constexpr std::uintmax_t kMaxFileBytes = 32u << 20;

  struct Result {
    // The legacy file that was read; empty when neither existed.
    std::string file;
    std::size_t stored = 0;
    // 0, or why the file was kept: the store's error, or -1 when it could not be read.
    int code = 0;
    std::string message;
  };

  static Result migrate(MVRStorage& storage, const std::string& dataPath,
                        std::string_view legacyKey = kDefaultLegacyKey);

 private:
  // nullopt when the content holds no readable dictionary.
  static std::optional<MVRStorage::Pairs> propertyListPairs(std::string_view bytes);
  static std::optional<MVRStorage::Pairs> archivePairs(std::string_view bytes,
                                                       std::string_view legacyKey);
  static std::optional<std::string> readFile(const std::string& path, Result& result);
  static Result moveFile(MVRStorage& storage, const std::string& path,
                         const std::optional<MVRStorage::Pairs>& pairs, Result result);
};
