// The storage benchmarks' baseline: the same key-value operations straight on SQLite, with
// the engine's schema and durability (WAL, synchronous NORMAL).
#pragma once

#include <sqlite3.h>

#include <string>

class PlainSqliteStore {
 public:
  PlainSqliteStore(const std::string& path, std::string domain) : domain_(std::move(domain)) {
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
  ~PlainSqliteStore() {
    for (sqlite3_stmt* statement : {set_, get_, key_}) sqlite3_finalize(statement);
    sqlite3_close(db_);
  }
  PlainSqliteStore(const PlainSqliteStore&) = delete;
  PlainSqliteStore& operator=(const PlainSqliteStore&) = delete;

  void set(const std::string& key, const std::string& value) {
    bindText(set_, 1, domain_);
    bindText(set_, 2, key);
    bindText(set_, 3, value);
    sqlite3_step(set_);
    sqlite3_reset(set_);
  }
  std::string get(const std::string& key) {
    bindText(get_, 1, domain_);
    bindText(get_, 2, key);
    return single(get_);
  }
  // O(n): SQLite has no cheaper way to take the n-th key in order.
  std::string key(int index) {
    bindText(key_, 1, domain_);
    sqlite3_bind_int(key_, 2, index);
    return single(key_);
  }

 private:
  void prepare(sqlite3_stmt** statement, const char* sql) {
    sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, statement, nullptr);
  }
  static void bindText(sqlite3_stmt* statement, int index, const std::string& text) {
    sqlite3_bind_text(statement, index, text.data(), static_cast<int>(text.size()),
                      SQLITE_TRANSIENT);
  }
  static std::string single(sqlite3_stmt* statement) {
    std::string text;
    if (sqlite3_step(statement) == SQLITE_ROW) {
      text.assign(static_cast<const char*>(sqlite3_column_blob(statement, 0)),
                  static_cast<std::size_t>(sqlite3_column_bytes(statement, 0)));
    }
    sqlite3_reset(statement);
    return text;
  }

  std::string domain_;
  sqlite3* db_ = nullptr;
  sqlite3_stmt* set_ = nullptr;
  sqlite3_stmt* get_ = nullptr;
  sqlite3_stmt* key_ = nullptr;
};
