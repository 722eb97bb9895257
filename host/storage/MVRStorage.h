#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "host/storage/StorageDatabase.h"
#include "platform/objc/NSObject.h"

// The text-to-text store of one domain, kept in the application's database under its root
// folder. Keys are ordered by first insertion: updating a value keeps the key's place,
// removing and setting it again moves it to the end; `key:` and `getAllKeys` agree on that
// order. Every write is committed before the call returns. Thread-safe.
// Until a root folder is set the store is closed: reads find nothing, writes fail.
class MVRStorage : public NSObject {
  OBJC_CLASS(MVRStorage, NSObject);

  using Pairs = StorageDatabase::Pairs;
  using Keys = std::shared_ptr<const std::vector<std::string>>;
  using Error = StorageDatabase::Error;
  static constexpr const char* kDatabaseName = "storage.db";

  static Ref<MVRStorage> make(std::string domain);

  const std::string& domain() const { return domain_; }
  // Opens (creating when needed) the database in `folder`; false leaves the store closed.
  bool setRootPath(const std::string& folder);
  std::string rootPath() const;

  std::optional<std::string> getItem(const std::string& key);
  // Both setters commit at once; the persistent one is kept for callers that name it.
  bool setItem(const std::string& key, const std::string& value);
  bool setItemPersistent(const std::string& key, const std::string& value);
  // Every pair or none, in one transaction.
  bool setItems(const Pairs& pairs);
  // True when the key is gone afterwards (also when it never existed).
  bool removeItem(const std::string& key);
  bool clear();
  long length();
  // nullopt when the index is outside [0, length).
  std::optional<std::string> key(long index);
  // A snapshot of the ordered keys; null when the store is closed or unreadable.
  Keys getAllKeys();
  // Folds pending log pages into the database file (the application is closing).
  bool serialize();
  Error lastError() const;

 private:
  Keys keysLocked();
  void invalidateLocked();
  bool closedLocked();
  bool putLocked(const Pairs& pairs);

  std::string domain_;
  mutable std::mutex mutex_;
  std::string rootPath_;
  std::unique_ptr<StorageDatabase> database_;
  Error closedError_;
  // The ordered key list and a lookup into it; rebuilt lazily after a change of the key set.
  Keys keys_;
  std::unordered_set<std::string_view> known_;
};
