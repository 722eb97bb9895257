#pragma once

#include <sqlite3.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// One application's key-value database: a single table holding every domain's pairs, the
// domain a bound value like the key, so no caller text ever becomes SQL. A key keeps the
// position of its first insertion (the row id) until it is removed; that is the key order.
// Not thread-safe: the owning store serialises calls.
class StorageDatabase {
 public:
  using Pairs = std::vector<std::pair<std::string, std::string>>;
  struct Error {
    int code = SQLITE_OK;
    std::string message;
  };

  // Creates the file (and its folder) when missing; null with `error` set on failure.
  static std::unique_ptr<StorageDatabase> open(const std::string& path, Error& error);
  ~StorageDatabase();
  StorageDatabase(const StorageDatabase&) = delete;
  StorageDatabase& operator=(const StorageDatabase&) = delete;

  const std::string& path() const { return path_; }
  const Error& lastError() const { return error_; }

  // nullopt when absent or unreadable (lastError tells which).
  std::optional<std::string> value(const std::string& domain, const std::string& key);
  // All pairs in one transaction: every one is stored or none.
  bool put(const std::string& domain, const Pairs& pairs);
  bool remove(const std::string& domain, const std::string& key);
  bool clear(const std::string& domain);
  std::optional<std::vector<std::string>> keys(const std::string& domain);
  // Folds the write-ahead log into the main file.
  bool checkpoint();

 private:
  enum Statement { kSelect, kUpsert, kDelete, kClear, kKeys, kBegin, kCommit, kRollback, kCount };

  StorageDatabase(sqlite3* db, std::string path) : db_(db), path_(std::move(path)) {}
  bool prepare();
  sqlite3_stmt* bind(Statement which, const std::string& domain, const std::string* key = nullptr,
                     const std::string* value = nullptr);
  bool run(Statement which, const std::string& domain, const std::string* key = nullptr,
           const std::string* value = nullptr);
  bool fail();
  // Undoes an open transaction, keeping the error that caused it; always false.
  bool rollback();

  sqlite3* db_;
  std::string path_;
  sqlite3_stmt* statements_[kCount] = {};
  Error error_;
};
