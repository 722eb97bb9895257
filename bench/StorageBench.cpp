// 10,000 set, get and key-by-index calls through the store, beside the same statements on
// plain SQLite with the same schema and durability (WAL, synchronous=NORMAL), in one run.
// Plain SQLite has no key list, so its key-by-index is an ordered query with an offset.
#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "host/storage/MVRStorage.h"

namespace {

constexpr int kCalls = 10'000;
const std::string kDomain = "com.example.bench";

double millis(const std::function<void()>& work) {
  const auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
      .count();
}

std::vector<std::string> makeKeys() {
  std::vector<std::string> keys;
  for (int i = 0; i < kCalls; ++i) keys.push_back("key-" + std::to_string(i));
  return keys;
}

class PlainSqlite {
 public:
  explicit PlainSqlite(const std::string& path) {
    sqlite3_open(path.c_str(), &db_);
    sqlite3_exec(db_,
                 "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;"
                 "CREATE TABLE kv_items(domain TEXT NOT NULL, key TEXT NOT NULL,"
                 " value TEXT NOT NULL, UNIQUE(domain, key));"
                 "CREATE INDEX kv_items_domain ON kv_items(domain);",
                 nullptr, nullptr, nullptr);
    prepare(&set_,
            "INSERT INTO kv_items(domain, key, value) VALUES(?1, ?2, ?3)"
            " ON CONFLICT(domain, key) DO UPDATE SET value = excluded.value");
    prepare(&get_, "SELECT value FROM kv_items WHERE domain = ?1 AND key = ?2");
    prepare(&key_, "SELECT key FROM kv_items WHERE domain = ?1 ORDER BY rowid LIMIT 1 OFFSET ?2");
  }
  ~PlainSqlite() {
    sqlite3_finalize(set_);
    sqlite3_finalize(get_);
    sqlite3_finalize(key_);
    sqlite3_close(db_);
  }

  void set(const std::string& key, const std::string& value) {
    bind(set_, key);
    sqlite3_bind_text(set_, 3, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT);
    sqlite3_step(set_);
    sqlite3_reset(set_);
  }
  std::string get(const std::string& key) {
    return single(get_, [&] { bind(get_, key); });
  }
  std::string key(int index) {
    return single(key_, [&] {
      bind(key_, kDomain);
      sqlite3_bind_int(key_, 2, index);
    });
  }

 private:
  void prepare(sqlite3_stmt** statement, const char* sql) {
    sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, statement, nullptr);
  }
  void bind(sqlite3_stmt* statement, const std::string& key) {
    sqlite3_bind_text(statement, 1, kDomain.data(), static_cast<int>(kDomain.size()),
                      SQLITE_STATIC);
    if (statement != key_) {
      sqlite3_bind_text(statement, 2, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    }
  }
  std::string single(sqlite3_stmt* statement, const std::function<void()>& bindAll) {
    bindAll();
    std::string text;
    if (sqlite3_step(statement) == SQLITE_ROW) {
      text.assign(static_cast<const char*>(sqlite3_column_blob(statement, 0)),
                  static_cast<size_t>(sqlite3_column_bytes(statement, 0)));
    }
    sqlite3_reset(statement);
    return text;
  }

  sqlite3* db_ = nullptr;
  sqlite3_stmt* set_ = nullptr;
  sqlite3_stmt* get_ = nullptr;
  sqlite3_stmt* key_ = nullptr;
};

void report(const char* what, double store, double plain) {
  std::printf("%-13s MVRStorage %8.2f ms   plain SQLite %8.2f ms   ratio %.3f\n", what, store,
              plain, store / plain);
}

}  // namespace

int main() {
  std::string pattern = (std::filesystem::temp_directory_path() / "orvo-bench-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) return 1;
  const std::filesystem::path folder(pattern);
  const std::vector<std::string> keys = makeKeys();
  std::size_t sink = 0;
  {
    auto storage = MVRStorage::make(kDomain);
    if (!storage->setRootPath((folder / "store").string())) return 1;
    PlainSqlite plain((folder / "plain.db").string());

    const double storeSet = millis([&] {
      for (const std::string& key : keys) storage->setItem(key, key);
    });
    const double plainSet = millis([&] {
      for (const std::string& key : keys) plain.set(key, key);
    });
    const double storeGet = millis([&] {
      for (const std::string& key : keys) sink += storage->getItem(key)->size();
    });
    const double plainGet = millis([&] {
      for (const std::string& key : keys) sink += plain.get(key).size();
    });
    const double storeKey = millis([&] {
      for (int i = 0; i < kCalls; ++i) sink += storage->key(i)->size();
    });
    const double plainKey = millis([&] {
      for (int i = 0; i < kCalls; ++i) sink += plain.key(i).size();
    });
    std::printf("%d calls each (checksum %zu)\n", kCalls, sink);
    report("set", storeSet, plainSet);
    report("get", storeGet, plainGet);
    report("key-by-index", storeKey, plainKey);
    report("all three", storeSet + storeGet + storeKey, plainSet + plainGet + plainKey);
  }
  std::filesystem::remove_all(folder);
  return 0;
}
