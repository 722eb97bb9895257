/*
 * Keeps the asset index in an SQLite file, reached through function pointers that must be loaded
 * before any other call. Opening creates the folder, the connection and the tables, and the store
 * then owns the connection until it is destroyed. Rows become records and back through two helpers
 * whose column order must agree with the SQL text, and each query prepares its own short-lived
 * statement. Changes to assets and albums share one transaction, so they take effect together or
 * not at all. The connection is opened without SQLite's own locking, so callers must not use a
 * store from two threads at once.
 */
#include "platform/photos/PHLibraryStore.h"

#include <filesystem>
#include <system_error>

#include "platform/foundation/NSUUID.h"
#include "platform/foundation/SqliteLibrary.h"

namespace {

// Runs on each open, so every statement must tolerate existing tables; a column added here does
// not reach a table already created. AUTOINCREMENT keeps the id of a deleted row from being given
// to a later asset.
constexpr const char* kSchema =
    "PRAGMA journal_mode=WAL;"
    "PRAGMA synchronous=NORMAL;"
    "CREATE TABLE IF NOT EXISTS assets("
    "  id INTEGER PRIMARY KEY AUTOINCREMENT,"
    "  identifier TEXT NOT NULL UNIQUE, path TEXT NOT NULL UNIQUE, album TEXT NOT NULL,"
    "  filename TEXT NOT NULL, uti TEXT NOT NULL, mediaType INTEGER NOT NULL,"
    "  subtypes INTEGER NOT NULL, width INTEGER NOT NULL, height INTEGER NOT NULL,"
    "  duration REAL NOT NULL, creationDate REAL NOT NULL, latitude REAL, longitude REAL,"
    "  fileSize INTEGER NOT NULL, modified INTEGER NOT NULL, favorite INTEGER NOT NULL,"
    "  hidden INTEGER NOT NULL, deleted INTEGER NOT NULL, cloudMs INTEGER,"
    "  cloudFail INTEGER NOT NULL);"
    "CREATE INDEX IF NOT EXISTS assetsByDate ON assets(creationDate);"
    "CREATE INDEX IF NOT EXISTS assetsByAlbum ON assets(album);"
    "CREATE TABLE IF NOT EXISTS albums(name TEXT PRIMARY KEY, identifier TEXT NOT NULL);";

// The order is a contract with readRow(), which reads these 21 columns by position, 0 to 20. Add
// or move a column in both places.
constexpr const char* kColumns =
    "id, identifier, path, album, filename, uti, mediaType, subtypes, width, height, duration,"
    " creationDate, latitude, longitude, fileSize, modified, favorite, hidden, deleted,"
    " cloudMs, cloudFail";

// Owns one prepared statement and finalizes it on every way out of a scope. It must be gone before
// the connection closes, since SQLite refuses to close while statements remain. A failed prepare
// leaves it null, which callers test before use.
class Statement {
 public:
  Statement(sqlite3* db, const std::string& sql) {
    if (SqliteLibrary::api().sqlite3_prepare_v2(db, sql.c_str(), -1, &statement_, nullptr) !=
        SQLITE_OK) {
      statement_ = nullptr;
    }
  }
  ~Statement() { SqliteLibrary::api().sqlite3_finalize(statement_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  sqlite3_stmt* get() const { return statement_; }
  explicit operator bool() const { return statement_ != nullptr; }

 private:
  sqlite3_stmt* statement_ = nullptr;
};

std::string textColumn(sqlite3_stmt* statement, int column) {
  const unsigned char* text = SqliteLibrary::api().sqlite3_column_text(statement, column);
  // A NULL column yields a null pointer, from which a string cannot be built. The text is copied
  // because SQLite's buffer does not outlive the next step.
  return text != nullptr ? reinterpret_cast<const char*>(text) : "";
}

std::optional<double> optionalReal(sqlite3_stmt* statement, int column) {
  // Reading NULL as a double would give 0.0, a valid latitude on the equator, so the type is
  // checked first.
  if (SqliteLibrary::api().sqlite3_column_type(statement, column) == SQLITE_NULL)
    return std::nullopt;
  return SqliteLibrary::api().sqlite3_column_double(statement, column);
}

PHAssetRecord readRow(sqlite3_stmt* s) {
  PHAssetRecord record;
  record.rowID = SqliteLibrary::api().sqlite3_column_int64(s, 0);
  record.localIdentifier = textColumn(s, 1);
  record.path = textColumn(s, 2);
  record.album = textColumn(s, 3);
  record.filename = textColumn(s, 4);
  record.uniformTypeIdentifier = textColumn(s, 5);
  record.mediaType = static_cast<long>(SqliteLibrary::api().sqlite3_column_int64(s, 6));
  record.mediaSubtypes =
      static_cast<unsigned long>(SqliteLibrary::api().sqlite3_column_int64(s, 7));
  record.pixelWidth = static_cast<long>(SqliteLibrary::api().sqlite3_column_int64(s, 8));
  record.pixelHeight = static_cast<long>(SqliteLibrary::api().sqlite3_column_int64(s, 9));
  record.duration = SqliteLibrary::api().sqlite3_column_double(s, 10);
  record.creationDate = SqliteLibrary::api().sqlite3_column_double(s, 11);
  record.latitude = optionalReal(s, 12);
  record.longitude = optionalReal(s, 13);
  record.fileSize = SqliteLibrary::api().sqlite3_column_int64(s, 14);
  record.modified = SqliteLibrary::api().sqlite3_column_int64(s, 15);
  record.favorite = SqliteLibrary::api().sqlite3_column_int(s, 16) != 0;
  record.hidden = SqliteLibrary::api().sqlite3_column_int(s, 17) != 0;
  record.deleted = SqliteLibrary::api().sqlite3_column_int(s, 18) != 0;
  // NULL means no value at all, which stays distinct from a stored 0.
  if (SqliteLibrary::api().sqlite3_column_type(s, 19) != SQLITE_NULL) {
    record.cloudMs = static_cast<long>(SqliteLibrary::api().sqlite3_column_int64(s, 19));
  }
  record.cloudFail = SqliteLibrary::api().sqlite3_column_int(s, 20) != 0;
  return record;
}

void bindText(sqlite3_stmt* s, int index, const std::string& text) {
  // SQLITE_TRANSIENT makes SQLite copy the text before returning, so callers may pass temporaries,
  // as replaceAlbums() does with a new identifier.
  SqliteLibrary::api().sqlite3_bind_text(s, index, text.c_str(), static_cast<int>(text.size()),
                                         SQLITE_TRANSIENT);
}

void bindOptional(sqlite3_stmt* s, int index, const std::optional<double>& value) {
  if (value) {
    SqliteLibrary::api().sqlite3_bind_double(s, index, *value);
  } else {
    SqliteLibrary::api().sqlite3_bind_null(s, index);
  }
}

// Binds the columns after identifier and path, from parameter `first` on.
void bindFields(sqlite3_stmt* s, int first, const PHAssetRecord& r) {
  // With `first` = 3 the 18 fields fill ?3 to ?20, the numbers both the insert and the update use.
  // The order here must follow those statements.
  int i = first;
  bindText(s, i++, r.album);
  bindText(s, i++, r.filename);
  bindText(s, i++, r.uniformTypeIdentifier);
  SqliteLibrary::api().sqlite3_bind_int64(s, i++, r.mediaType);
  SqliteLibrary::api().sqlite3_bind_int64(s, i++, static_cast<sqlite3_int64>(r.mediaSubtypes));
  SqliteLibrary::api().sqlite3_bind_int64(s, i++, r.pixelWidth);
  SqliteLibrary::api().sqlite3_bind_int64(s, i++, r.pixelHeight);
  SqliteLibrary::api().sqlite3_bind_double(s, i++, r.duration);
  SqliteLibrary::api().sqlite3_bind_double(s, i++, r.creationDate);
  bindOptional(s, i++, r.latitude);
  bindOptional(s, i++, r.longitude);
  SqliteLibrary::api().sqlite3_bind_int64(s, i++, r.fileSize);
  SqliteLibrary::api().sqlite3_bind_int64(s, i++, r.modified);
  SqliteLibrary::api().sqlite3_bind_int(s, i++, r.favorite ? 1 : 0);
  SqliteLibrary::api().sqlite3_bind_int(s, i++, r.hidden ? 1 : 0);
  SqliteLibrary::api().sqlite3_bind_int(s, i++, r.deleted ? 1 : 0);
  if (r.cloudMs) {
    SqliteLibrary::api().sqlite3_bind_int64(s, i++, *r.cloudMs);
  } else {
    SqliteLibrary::api().sqlite3_bind_null(s, i++);
  }
  SqliteLibrary::api().sqlite3_bind_int(s, i, r.cloudFail ? 1 : 0);
}

// The device writes local identifiers as a UUID with a fixed suffix.
std::string newLocalIdentifier() {
  return NSUUID::UUID().UUIDString() + "/L0/001";
}

// Builds the condition from fixed text; values are left as numbered parameters for select() to
// bind. Favorites within an album give "hidden = 0 AND deleted = 0 AND favorite = 1 AND album =
// ?2". The numbers stay fixed, so the album is bound at 2 even when no media type is given.
std::string whereOf(const PHLibraryStore::Query& query) {
  std::string where;
  switch (query.scope) {
    case PHLibraryStore::Scope::library:
      where = "hidden = 0 AND deleted = 0";
      break;
    case PHLibraryStore::Scope::favorites:
      where = "hidden = 0 AND deleted = 0 AND favorite = 1";
      break;
    case PHLibraryStore::Scope::videos:
      where = "hidden = 0 AND deleted = 0 AND mediaType = 2";
      break;
    // An asset both hidden and deleted appears only in the deleted scope.
    case PHLibraryStore::Scope::hidden:
      where = "hidden = 1 AND deleted = 0";
      break;
    case PHLibraryStore::Scope::deleted:
      where = "deleted = 1";
      break;
  }
  if (query.mediaType) where += " AND mediaType = ?1";
  // The match is exact, so assets in folders nested below the album are not included.
  if (query.album) where += " AND album = ?2";
  return where;
}

const char* orderOf(PHLibraryStore::Order order) {
  switch (order) {
    case PHLibraryStore::Order::newestFirst:
      // The id breaks ties between equal dates, which keeps the order repeatable and makes it the
      // exact reverse of oldestFirst.
      return " ORDER BY creationDate DESC, id DESC";
    case PHLibraryStore::Order::oldestFirst:
      return " ORDER BY creationDate ASC, id ASC";
    default:
      return " ORDER BY id";
  }
}

}  // namespace

std::unique_ptr<PHLibraryStore> PHLibraryStore::open(const std::string& path, std::string& error) {
  std::error_code folderError;
  // A failure here is not reported by itself: if the folder is really unusable, opening the file
  // below fails and supplies the error.
  std::filesystem::create_directories(std::filesystem::path(path).parent_path(), folderError);
  if (SqliteLibrary::load(&error) == nullptr) return nullptr;
  sqlite3* db = nullptr;
  if (SqliteLibrary::api().sqlite3_open_v2(
          path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
          nullptr) != SQLITE_OK) {
    // SQLite may hand back a connection even when opening fails. Its message belongs to that
    // connection, so it is copied before the close; closing a null one does nothing.
    error = db != nullptr ? SqliteLibrary::api().sqlite3_errmsg(db)
                          : "cannot open the photo library index";
    SqliteLibrary::api().sqlite3_close(db);
    return nullptr;
  }
  // From here the store owns the connection, so a failing schema closes it through the destructor.
  std::unique_ptr<PHLibraryStore> store(new PHLibraryStore(db));
  if (!store->exec(kSchema)) {
    error = store->error_;
    return nullptr;
  }
  return store;
}

PHLibraryStore::~PHLibraryStore() {
  SqliteLibrary::api().sqlite3_close(db_);
}

// Runs one or more statements separated by semicolons and stops at the first that fails. The
// message is allocated by SQLite and must be released with its own free function, after the copy
// into error_.
bool PHLibraryStore::exec(const char* sql) {
  char* message = nullptr;
  if (SqliteLibrary::api().sqlite3_exec(db_, sql, nullptr, nullptr, &message) == SQLITE_OK)
    return true;
  error_ = message != nullptr ? message : "index statement failed";
  SqliteLibrary::api().sqlite3_free(message);
  return false;
}

// Returns false so that callers can write `return fail()`. Call it straight after the failing
// call, because a later SQLite call can replace the message.
bool PHLibraryStore::fail() {
  error_ = SqliteLibrary::api().sqlite3_errmsg(db_);
  return false;
}

bool PHLibraryStore::readAll(std::vector<PHAssetRecord>& records) {
  Statement s(db_, std::string("SELECT ") + kColumns + " FROM assets ORDER BY id");
  if (!s) return fail();
  int step;
  while ((step = SqliteLibrary::api().sqlite3_step(s.get())) == SQLITE_ROW)
    records.push_back(readRow(s.get()));
  // The loop also ends on an error, so only SQLITE_DONE counts as success. After a failure
  // `records` may already hold some rows.
  return step == SQLITE_DONE || fail();
}

constexpr const char* kInsertAsset =
    "INSERT INTO assets(identifier, path, album, filename, uti,"
    " mediaType, subtypes, width, height, duration, creationDate,"
    " latitude, longitude, fileSize, modified, favorite, hidden, deleted,"
    " cloudMs, cloudFail) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9,"
    " ?10, ?11, ?12, ?13, ?14, ?15, ?16, ?17, ?18, ?19, ?20)";
// ?3 to ?20 mean the same as in the insert, but ?1 is the row id here and ?2 is absent. Identifier
// and path are not set, so an update can never change them.
constexpr const char* kUpdateAsset =
    "UPDATE assets SET album = ?3, filename = ?4, uti = ?5,"
    " mediaType = ?6, subtypes = ?7, width = ?8, height = ?9,"
    " duration = ?10, creationDate = ?11, latitude = ?12,"
    " longitude = ?13, fileSize = ?14, modified = ?15, favorite = ?16,"
    " hidden = ?17, deleted = ?18, cloudMs = ?19, cloudFail = ?20"
    " WHERE id = ?1";

bool PHLibraryStore::writeRecord(PHAssetRecord& record, sqlite3_stmt* insert,
                                 sqlite3_stmt* update) {
  // A rowID of 0 marks a record not stored yet; any other value names the row to update.
  const bool inserting = record.rowID == 0;
  sqlite3_stmt* s = inserting ? insert : update;
  // The same two statements serve all records of a write, and SQLite rejects new bindings on a
  // statement that has been stepped but not reset.
  SqliteLibrary::api().sqlite3_reset(s);
  SqliteLibrary::api().sqlite3_clear_bindings(s);
  if (inserting) {
    if (record.localIdentifier.empty()) record.localIdentifier = newLocalIdentifier();
    bindText(s, 1, record.localIdentifier);
    bindText(s, 2, record.path);
  } else {
    SqliteLibrary::api().sqlite3_bind_int64(s, 1, record.rowID);
  }
  bindFields(s, 3, record);
  if (SqliteLibrary::api().sqlite3_step(s) != SQLITE_DONE) return fail();
  // Read right after the insert, before another one on this connection replaces it. The caller's
  // record thus learns its id.
  if (inserting) record.rowID = SqliteLibrary::api().sqlite3_last_insert_rowid(db_);
  return true;
}

// Makes the albums table match `names` while surviving albums keep their identifiers. With A and B
// stored and names B and C, B is left alone, C is added and A is deleted. An empty list deletes
// every album. It relies on the transaction opened by write() to undo a partial change.
bool PHLibraryStore::replaceAlbums(const std::vector<std::string>& names) {
  // The temporary table lives as long as the connection, so names from an earlier call are
  // cleared. It must exist before the statement that fills it can be prepared.
  if (!exec("CREATE TEMP TABLE IF NOT EXISTS keptAlbums(name TEXT PRIMARY KEY);"
            "DELETE FROM keptAlbums;")) {
    return false;
  }
  Statement keep(db_, "INSERT OR IGNORE INTO keptAlbums(name) VALUES (?1)");
  Statement add(db_, "INSERT OR IGNORE INTO albums(name, identifier) VALUES (?1, ?2)");
  if (!keep || !add) return fail();
  for (const std::string& name : names) {
    bindText(keep.get(), 1, name);
    if (SqliteLibrary::api().sqlite3_step(keep.get()) != SQLITE_DONE) return fail();
    SqliteLibrary::api().sqlite3_reset(keep.get());
    bindText(add.get(), 1, name);
    // For an album already stored the insert is ignored and this new identifier is dropped.
    bindText(add.get(), 2, newLocalIdentifier());
    if (SqliteLibrary::api().sqlite3_step(add.get()) != SQLITE_DONE) return fail();
    SqliteLibrary::api().sqlite3_reset(add.get());
  }
  return exec("DELETE FROM albums WHERE name NOT IN (SELECT name FROM keptAlbums);");
}

bool PHLibraryStore::write(std::vector<PHAssetRecord>& records,
                           const std::vector<std::int64_t>& removed,
                           const std::optional<std::vector<std::string>>& albums) {
  // IMMEDIATE takes the write lock at the start, so a competing writer is met here, before any
  // record has been touched.
  if (!exec("BEGIN IMMEDIATE;")) return false;
  // What a rollback must undo in the records: the row ids of new rows and the identifiers
  // made for them (a record keeps one it brought).
  std::vector<std::pair<std::size_t, bool>> inserted;
  Statement insert(db_, kInsertAsset);
  Statement update(db_, kUpdateAsset);
  bool ok = (insert && update) || fail();
  for (std::size_t i = 0; ok && i < records.size(); ++i) {
    // Noted before the write, because writeRecord() may fill in the identifier and then fail on
    // the insert.
    if (records[i].rowID == 0) inserted.emplace_back(i, records[i].localIdentifier.empty());
    ok = writeRecord(records[i], insert.get(), update.get());
  }
  Statement remove(db_, "DELETE FROM assets WHERE id = ?1");
  ok = ok && remove;
  for (std::size_t i = 0; ok && i < removed.size(); ++i) {
    SqliteLibrary::api().sqlite3_bind_int64(remove.get(), 1, removed[i]);
    ok = SqliteLibrary::api().sqlite3_step(remove.get()) == SQLITE_DONE;
    SqliteLibrary::api().sqlite3_reset(remove.get());
  }
  // No list leaves the albums as they are, unlike an empty list, which removes them all.
  if (ok && albums) ok = replaceAlbums(*albums);
  if (ok && exec("COMMIT;")) return true;
  if (ok) fail();
  exec("ROLLBACK;");
  // Without this a retry would see a nonzero rowID and update a row that the rollback has taken
  // away.
  for (const auto& [index, madeIdentifier] : inserted) {
    records[index].rowID = 0;
    if (madeIdentifier) records[index].localIdentifier.clear();
  }
  return false;
}

// `where` is pasted into the SQL and must be fixed text with a single ?1. A non-empty key is bound
// to it, otherwise the row id. A failed prepare and a missing row both give nullopt.
std::optional<PHAssetRecord> PHLibraryStore::fetchWhere(const char* where, const std::string& key,
                                                        std::int64_t rowID) {
  Statement s(db_, std::string("SELECT ") + kColumns + " FROM assets WHERE " + where);
  if (!s) return std::nullopt;
  if (key.empty()) {
    SqliteLibrary::api().sqlite3_bind_int64(s.get(), 1, rowID);
  } else {
    bindText(s.get(), 1, key);
  }
  if (SqliteLibrary::api().sqlite3_step(s.get()) != SQLITE_ROW) return std::nullopt;
  return readRow(s.get());
}

std::optional<PHAssetRecord> PHLibraryStore::fetch(std::int64_t rowID) {
  return fetchWhere("id = ?1", "", rowID);
}

std::optional<PHAssetRecord> PHLibraryStore::fetchIdentifier(const std::string& localIdentifier) {
  // An empty key would make fetchWhere() bind the row id to the identifier condition.
  if (localIdentifier.empty()) return std::nullopt;
  return fetchWhere("identifier = ?1", localIdentifier, 0);
}

// Returns only ids and paths, in the requested order; full records come from fetch(). A query that
// cannot be prepared gives an empty list, just like one without matches.
std::vector<std::pair<std::int64_t, std::string>> PHLibraryStore::select(const Query& query) {
  std::vector<std::pair<std::int64_t, std::string>> rows;
  Statement s(db_, "SELECT id, path FROM assets WHERE " + whereOf(query) + orderOf(query.order));
  if (!s) return rows;
  // These two conditions must mirror whereOf(), which adds ?1 and ?2 only when the field is set.
  if (query.mediaType) SqliteLibrary::api().sqlite3_bind_int64(s.get(), 1, *query.mediaType);
  if (query.album) bindText(s.get(), 2, *query.album);
  while (SqliteLibrary::api().sqlite3_step(s.get()) == SQLITE_ROW) {
    rows.emplace_back(SqliteLibrary::api().sqlite3_column_int64(s.get(), 0),
                      textColumn(s.get(), 1));
  }
  return rows;
}

std::vector<PHLibraryStore::Album> PHLibraryStore::albums() {
  std::vector<Album> albums;
  // The default collation compares bytes, as std::sort does on strings, and the scanner depends on
  // that when it compares the two lists.
  Statement s(db_, "SELECT name, identifier FROM albums ORDER BY name");
  if (!s) return albums;
  while (SqliteLibrary::api().sqlite3_step(s.get()) == SQLITE_ROW) {
    albums.push_back({textColumn(s.get(), 0), textColumn(s.get(), 1)});
  }
  return albums;
}
