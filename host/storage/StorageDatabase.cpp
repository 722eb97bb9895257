/*
 * Stores text pairs in one SQLite table, addressed by domain and key, through statements compiled
 * once at opening and reused by later calls. open hands out an object only after prepare has set
 * up the schema and every statement. From then on writes go through run, which binds, steps and
 * resets, while the two reads bind and step for themselves because they need the rows. A failure
 * is copied from the connection into error_ at once, since a later call on the same connection
 * would replace it there.
 */
#include "host/storage/StorageDatabase.h"

#include <filesystem>
#include <system_error>

#include "platform/foundation/SqliteLibrary.h"

namespace {

// Row ids only grow for new keys (an update keeps its row), so ordering by row id gives
// first-insertion order; the domain index carries the row id, so that walk needs no sort.
constexpr const char* kSchema =
    "PRAGMA journal_mode=WAL;"
    "PRAGMA synchronous=NORMAL;"
    "CREATE TABLE IF NOT EXISTS kv_items("
    "  domain TEXT NOT NULL, key TEXT NOT NULL, value TEXT NOT NULL, UNIQUE(domain, key));"
    "CREATE INDEX IF NOT EXISTS kv_items_domain ON kv_items(domain);";

// The order must match the Statement enum, whose values index this table. The three statements
// without parameters stay last, because run takes everything from kBegin on as having nothing to
// bind.
constexpr const char* kStatements[] = {
    "SELECT value FROM kv_items WHERE domain = ?1 AND key = ?2",
    "INSERT INTO kv_items(domain, key, value) VALUES(?1, ?2, ?3)"
    " ON CONFLICT(domain, key) DO UPDATE SET value = excluded.value",
    "DELETE FROM kv_items WHERE domain = ?1 AND key = ?2",
    "DELETE FROM kv_items WHERE domain = ?1",
    "SELECT key FROM kv_items WHERE domain = ?1 ORDER BY rowid",
    "BEGIN IMMEDIATE",
    "COMMIT",
    "ROLLBACK",
};

// Another store of the same application may hold the write lock for a moment.
constexpr int kBusyTimeoutMs = 2000;

// The explicit length keeps zero bytes inside the text, and SQLITE_TRANSIENT makes SQLite copy it,
// so the caller's string need not outlive the call.
int bindText(sqlite3_stmt* statement, int index, const std::string& text) {
  return SqliteLibrary::api().sqlite3_bind_text(statement, index, text.data(),
                                                static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

std::string columnText(sqlite3_stmt* statement) {
  // SQLite gives a null pointer for a zero-length value, so stored empty text comes back as an
  // empty string. The pointer is fetched before the byte count, so the count matches the form just
  // read.
  const auto* bytes =
      static_cast<const char*>(SqliteLibrary::api().sqlite3_column_blob(statement, 0));
  return bytes == nullptr
             ? std::string()
             : std::string(bytes, static_cast<size_t>(
                                      SqliteLibrary::api().sqlite3_column_bytes(statement, 0)));
}

}  // namespace

std::unique_ptr<StorageDatabase> StorageDatabase::open(const std::string& path, Error& error) {
  std::error_code folderError;
  // The result is not checked here: if the folder is still missing, opening the file below fails
  // and reports it.
  std::filesystem::create_directories(std::filesystem::path(path).parent_path(), folderError);
  std::string missing;
  if (SqliteLibrary::load(&missing) == nullptr) {
    error = {SQLITE_CANTOPEN, missing};
    return nullptr;
  }
  sqlite3* db = nullptr;
  // With NOMUTEX SQLite does not lock the connection itself, so two threads must not use this
  // object at once.
  const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
  if (SqliteLibrary::api().sqlite3_open_v2(path.c_str(), &db, flags, nullptr) != SQLITE_OK) {
    // A failed open usually still yields a handle that carries the error. Without one there is
    // nothing to ask, hence the fixed code and text.
    error = {db ? SqliteLibrary::api().sqlite3_errcode(db) : SQLITE_CANTOPEN,
             db ? SqliteLibrary::api().sqlite3_errmsg(db) : "cannot open"};
    // The handle has to be closed even though opening failed; closing null does nothing.
    SqliteLibrary::api().sqlite3_close(db);
    return nullptr;
  }
  // From here the object owns the connection, so a failed prepare closes it through the
  // destructor, after its error has been copied out.
  std::unique_ptr<StorageDatabase> database(new StorageDatabase(db, path));
  if (!database->prepare()) {
    error = database->error_;
    return nullptr;
  }
  return database;
}

StorageDatabase::~StorageDatabase() {
  // Statements go first, because sqlite3_close refuses a connection that still has some. Slots
  // that prepare never reached are null, which finalize ignores.
  for (sqlite3_stmt* statement : statements_) SqliteLibrary::api().sqlite3_finalize(statement);
  SqliteLibrary::api().sqlite3_close(db_);
}

bool StorageDatabase::prepare() {
  // Set before the schema runs, as that step may already have to wait for another connection's
  // lock.
  SqliteLibrary::api().sqlite3_busy_timeout(db_, kBusyTimeoutMs);
  if (SqliteLibrary::api().sqlite3_exec(db_, kSchema, nullptr, nullptr, nullptr) != SQLITE_OK)
    return fail();
  for (int i = 0; i < kCount; ++i) {
    if (SqliteLibrary::api().sqlite3_prepare_v3(db_, kStatements[i], -1, SQLITE_PREPARE_PERSISTENT,
                                                &statements_[i], nullptr) != SQLITE_OK) {
      return fail();
    }
  }
  return true;
}

// Always returns false, so callers can write `return fail()` or `|| fail()`.
bool StorageDatabase::fail() {
  error_ = {SqliteLibrary::api().sqlite3_errcode(db_), SqliteLibrary::api().sqlite3_errmsg(db_)};
  return false;
}

sqlite3_stmt* StorageDatabase::bind(Statement which, const std::string& domain,
                                    const std::string* key, const std::string* value) {
  sqlite3_stmt* statement = statements_[which];
  // SQLite rejects binding to a statement that is still part-way through a run, so it is reset
  // first. A null key or value skips its parameter; on a null result the caller records the error
  // with fail.
  SqliteLibrary::api().sqlite3_reset(statement);
  bool bound = bindText(statement, 1, domain) == SQLITE_OK;
  if (key != nullptr) bound = bound && bindText(statement, 2, *key) == SQLITE_OK;
  if (value != nullptr) bound = bound && bindText(statement, 3, *value) == SQLITE_OK;
  return bound ? statement : nullptr;
}

bool StorageDatabase::run(Statement which, const std::string& domain, const std::string* key,
                          const std::string* value) {
  sqlite3_stmt* statement = which < kBegin ? bind(which, domain, key, value) : statements_[which];
  if (statement == nullptr) return fail();
  // The error is read before the reset below, while the connection still describes the failed
  // step.
  const bool done = SqliteLibrary::api().sqlite3_step(statement) == SQLITE_DONE || fail();
  SqliteLibrary::api().sqlite3_reset(statement);
  return done;
}

std::optional<std::string> StorageDatabase::value(const std::string& domain,
                                                  const std::string& key) {
  sqlite3_stmt* statement = bind(kSelect, domain, &key);
  if (statement == nullptr) {
    fail();
    return std::nullopt;
  }
  const int status = SqliteLibrary::api().sqlite3_step(statement);
  std::optional<std::string> found;
  // Domain and key are unique together, so one row is all there can be. Its text is copied before
  // the reset, which ends the column memory's life.
  if (status == SQLITE_ROW) found = columnText(statement);
  if (status != SQLITE_ROW && status != SQLITE_DONE) fail();
  SqliteLibrary::api().sqlite3_reset(statement);
  return found;
}

bool StorageDatabase::put(const std::string& domain, const Pairs& pairs) {
  // A lone upsert is a transaction by itself. With several pairs a repeated key takes its last
  // value but its first place: a=1, b=2, a=3 in a new domain gives a=3, then b=2. An empty list
  // just begins and commits.
  if (pairs.size() == 1) return run(kUpsert, domain, &pairs[0].first, &pairs[0].second);
  if (!run(kBegin, domain)) return false;
  for (const auto& [key, value] : pairs) {
    if (!run(kUpsert, domain, &key, &value)) return rollback();
  }
  // A failed commit can leave the transaction open, and the next BEGIN would then fail, so it is
  // rolled back too.
  return run(kCommit, domain) || rollback();
}

bool StorageDatabase::rollback() {
  const Error cause = error_;
  sqlite3_stmt* statement = statements_[kRollback];
  // The result is ignored: SQLite may already have rolled back by itself after some errors, and
  // the earlier cause is the one to report.
  SqliteLibrary::api().sqlite3_step(statement);
  SqliteLibrary::api().sqlite3_reset(statement);
  error_ = cause;
  return false;
}

bool StorageDatabase::remove(const std::string& domain, const std::string& key) {
  // Deleting a key that has no row also ends in SQLITE_DONE, so it counts as success.
  return run(kDelete, domain, &key);
}

bool StorageDatabase::clear(const std::string& domain) {
  return run(kClear, domain);
}

std::optional<std::vector<std::string>> StorageDatabase::keys(const std::string& domain) {
  sqlite3_stmt* statement = bind(kKeys, domain);
  if (statement == nullptr) {
    fail();
    return std::nullopt;
  }
  std::vector<std::string> keys;
  int status;
  while ((status = SqliteLibrary::api().sqlite3_step(statement)) == SQLITE_ROW)
    keys.push_back(columnText(statement));
  const bool done = status == SQLITE_DONE || fail();
  SqliteLibrary::api().sqlite3_reset(statement);
  // A walk that breaks off returns nothing rather than a partial list; a domain without keys gives
  // an empty list instead.
  if (!done) return std::nullopt;
  return keys;
}

bool StorageDatabase::checkpoint() {
  // Passive mode copies what it can without waiting for readers or writers, so success does not
  // promise that the whole log was folded in.
  if (SqliteLibrary::api().sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_PASSIVE,
                                                     nullptr, nullptr) != SQLITE_OK) {
    return fail();
  }
  return true;
}
