#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/photos/PHAssetRecord.h"

// The photo library's index, device/Photos.sqlite: one row per media file and one per album
// (folder, named by its path below the library folder). Local identifiers are made once, when a row
// is first written, so they stay the same across scans and runs. Every value is bound; the
// statements are fixed texts. One connection; the caller serialises its use.
class PHLibraryStore {
 public:
  enum class Scope { library, favorites, videos, hidden, deleted };
  enum class Order { library, newestFirst, oldestFirst };
  struct Query {
    Scope scope = Scope::library;
    std::optional<long> mediaType;
    // Only the files directly in this folder.
    std::optional<std::string> album;
    Order order = Order::library;
  };
  struct Album {
    std::string name;
    std::string localIdentifier;
  };

  // Opens (creating the file, its folder and the tables) the index at `path`; null with
  // `error` set on failure.
  static std::unique_ptr<PHLibraryStore> open(const std::string& path, std::string& error);
  ~PHLibraryStore();
  PHLibraryStore(const PHLibraryStore&) = delete;
  PHLibraryStore& operator=(const PHLibraryStore&) = delete;

  // Every row, in row order. False when reading failed.
  bool readAll(std::vector<PHAssetRecord>& records);
  // In one transaction: writes `records` (a row id of 0 inserts and receives its id, and an
  // identifier unless it brings one), deletes `removed` and makes the album rows those of `albums`.
  // All or nothing.
  bool write(std::vector<PHAssetRecord>& records, const std::vector<std::int64_t>& removed,
             const std::optional<std::vector<std::string>>& albums);
  std::optional<PHAssetRecord> fetch(std::int64_t rowID);
  std::optional<PHAssetRecord> fetchIdentifier(const std::string& localIdentifier);
  // Row ids with their paths, in the query's order.
  std::vector<std::pair<std::int64_t, std::string>> select(const Query& query);
  std::vector<Album> albums();
  const std::string& lastError() const { return error_; }

 private:
  explicit PHLibraryStore(sqlite3* db) : db_(db) {}
  bool exec(const char* sql);
  bool fail();
  // With the two statements prepared once per write.
  bool writeRecord(PHAssetRecord& record, sqlite3_stmt* insert, sqlite3_stmt* update);
  bool replaceAlbums(const std::vector<std::string>& names);
  std::optional<PHAssetRecord> fetchWhere(const char* sql, const std::string& key,
                                          std::int64_t rowID);

  sqlite3* db_;
  std::string error_;
};
