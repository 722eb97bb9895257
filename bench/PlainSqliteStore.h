// The storage benchmarks' baseline: the same key-value operations straight on SQLite, with
// the engine's schema and durability (WAL, synchronous NORMAL). Key-by-index uses the same
// index the store keeps: the ordered key list, read once by one query and dropped when a new
// key arrives.
#pragma once

#include <sqlite3.h>

#include <optional>
#include <string>
#include <vector>

// Serves key-value reads and writes for one domain through three statements prepared in the
// constructor and reused by later calls. A call binds its parameters, steps, copies out what it
// read and resets, which leaves the statement ready for the next one. Lookups by index work on a
// list in memory, filled by the first key() after construction or after a set(). The object owns
// the connection and the statements, so copying is deleted.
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
    // Prepared after the schema is created, since SQLite resolves tables and columns when it
    // compiles a statement. The conflict target matches UNIQUE(domain, key): setting an existing
    // key updates its row in place, so it keeps its rowid and its position in the key order.
    prepare(&set_,
            "INSERT INTO kv_items(domain, key, value) VALUES(?1, ?2, ?3)"
            " ON CONFLICT(domain, key) DO UPDATE SET value = excluded.value");
    prepare(&get_, "SELECT value FROM kv_items WHERE domain = ?1 AND key = ?2");
    prepare(&keys_, "SELECT key FROM kv_items WHERE domain = ?1 ORDER BY rowid");
  }
  ~PlainSqliteStore() {
    // Statements go first: sqlite3_close refuses to close a connection that still has unfinalized
    // ones.
    for (sqlite3_stmt* statement : {set_, get_, keys_}) sqlite3_finalize(statement);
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
    // A write may add a key: the list is read again on the next key-by-index.
    keyList_.reset();
  }
  std::string get(const std::string& key) {
    bindText(get_, 1, domain_);
    bindText(get_, 2, key);
    return single(get_);
  }
  std::string key(int index) {
    if (!keyList_) keyList_ = allKeys();
    // With three keys, indexes 0 to 2 are valid; -1 and 3 give an empty string.
    if (index < 0 || static_cast<std::size_t>(index) >= keyList_->size()) return "";
    return (*keyList_)[static_cast<std::size_t>(index)];
  }

 private:
  void prepare(sqlite3_stmt** statement, const char* sql) {
    sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, statement, nullptr);
  }
  static void bindText(sqlite3_stmt* statement, int index, const std::string& text) {
    // SQLITE_TRANSIENT makes SQLite copy the text, so the binding does not depend on how long the
    // caller's string lives.
    sqlite3_bind_text(statement, index, text.data(), static_cast<int>(text.size()),
                      SQLITE_TRANSIENT);
  }
  std::vector<std::string> allKeys() {
    std::vector<std::string> keys;
    bindText(keys_, 1, domain_);
    while (sqlite3_step(keys_) == SQLITE_ROW) keys.push_back(column(keys_));
    sqlite3_reset(keys_);
    return keys;
  }
  static std::string column(sqlite3_stmt* statement) {
    return std::string(static_cast<const char*>(sqlite3_column_blob(statement, 0)),
                       static_cast<std::size_t>(sqlite3_column_bytes(statement, 0)));
  }
  static std::string single(sqlite3_stmt* statement) {
    std::string text;
    // No matching row leaves the text empty. The value is copied before the reset, which
    // invalidates the column's memory.
    if (sqlite3_step(statement) == SQLITE_ROW) text = column(statement);
    sqlite3_reset(statement);
    return text;
  }

  std::string domain_;
  sqlite3* db_ = nullptr;
  sqlite3_stmt* set_ = nullptr;
  sqlite3_stmt* get_ = nullptr;
  sqlite3_stmt* keys_ = nullptr;
  std::optional<std::vector<std::string>> keyList_;
};
