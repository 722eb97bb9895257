#include "platform/contacts/ABAddressBookStore.h"

#include <filesystem>
#include <system_error>

namespace {

constexpr const char* kSchema =
    "PRAGMA journal_mode=WAL;"
    "PRAGMA synchronous=NORMAL;"
    "CREATE TABLE IF NOT EXISTS people("
    "  id INTEGER PRIMARY KEY AUTOINCREMENT,"
    "  first TEXT, last TEXT, middle TEXT, prefix TEXT, suffix TEXT, nickname TEXT,"
    "  organization TEXT, jobTitle TEXT, department TEXT, note TEXT,"
    "  birthday REAL, multi TEXT NOT NULL DEFAULT '', image BLOB);";

// The text columns are in property order (kABPersonFirstNameProperty is column 1).
constexpr const char* kColumns =
    "id, first, last, middle, prefix, suffix, nickname, organization, jobTitle, department, "
    "note, birthday, multi, image";
constexpr int kTextCount = 10;
constexpr int kBirthdayColumn = 11;
constexpr int kMultiColumn = 12;
constexpr int kImageColumn = 13;

constexpr int kBusyTimeoutMs = 5000;

std::string statementText(int which) {
  const std::string columns = kColumns;
  switch (which) {
    case 0:
      return "SELECT " + columns + " FROM people ORDER BY id";
    case 1:
      return "SELECT " + columns + " FROM people WHERE id = ?1";
    case 2:
      return "INSERT INTO people(first, last, middle, prefix, suffix, nickname, organization, "
             "jobTitle, department, note, birthday, multi, image) "
             "VALUES(?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14)";
    case 3:
      return "UPDATE people SET first = ?2, last = ?3, middle = ?4, prefix = ?5, suffix = ?6, "
             "nickname = ?7, organization = ?8, jobTitle = ?9, department = ?10, note = ?11, "
             "birthday = ?12, multi = ?13, image = ?14 WHERE id = ?1";
    default:
      return "DELETE FROM people WHERE id = ?1";
  }
}

std::optional<std::string> columnBytes(sqlite3_stmt* statement, int column) {
  if (sqlite3_column_type(statement, column) == SQLITE_NULL) return std::nullopt;
  const auto* bytes = static_cast<const char*>(sqlite3_column_blob(statement, column));
  const int size = sqlite3_column_bytes(statement, column);
  return bytes == nullptr ? std::string() : std::string(bytes, static_cast<std::size_t>(size));
}

int bindOptional(sqlite3_stmt* statement, int index, const std::optional<std::string>& text,
                 bool blob) {
  if (!text) return sqlite3_bind_null(statement, index);
  const int size = static_cast<int>(text->size());
  return blob ? sqlite3_bind_blob(statement, index, text->data(), size, SQLITE_TRANSIENT)
              : sqlite3_bind_text(statement, index, text->data(), size, SQLITE_TRANSIENT);
}

// Resets the statement when the scope ends, whatever happened.
struct Reset {
  sqlite3_stmt* statement;
  ~Reset() {
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
  }
};
}  // namespace

std::unique_ptr<ABAddressBookStore> ABAddressBookStore::open(
    const std::string& path, const std::function<std::vector<ABRecordRef>()>& seed,
    std::string& error) {
  std::error_code folderError;
  std::filesystem::create_directories(std::filesystem::path(path).parent_path(), folderError);
  sqlite3* db = nullptr;
  const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
  if (sqlite3_open_v2(path.c_str(), &db, flags, nullptr) != SQLITE_OK) {
    error = db != nullptr ? sqlite3_errmsg(db) : "cannot open the address book";
    sqlite3_close(db);
    return nullptr;
  }
  std::unique_ptr<ABAddressBookStore> store(new ABAddressBookStore(db));
  if (!store->prepare() || !store->seedIfNew(seed)) {
    error = store->error_;
    return nullptr;
  }
  return store;
}

ABAddressBookStore::~ABAddressBookStore() {
  for (sqlite3_stmt* statement : statements_) sqlite3_finalize(statement);
  sqlite3_close(db_);
}

bool ABAddressBookStore::prepare() {
  sqlite3_busy_timeout(db_, kBusyTimeoutMs);
  if (!exec(kSchema)) return false;
  for (int i = 0; i < kCount; ++i) {
    const std::string text = statementText(i);
    if (sqlite3_prepare_v3(db_, text.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &statements_[i],
                           nullptr) != SQLITE_OK) {
      return fail();
    }
  }
  return true;
}

// The user version marks a seeded file: a new file has 0. Checked and set inside one write
// transaction, so two books opening a new file at once seed it once.
bool ABAddressBookStore::seedIfNew(const std::function<std::vector<ABRecordRef>()>& seed) {
  if (!exec("BEGIN IMMEDIATE")) return false;
  sqlite3_stmt* version = nullptr;
  if (sqlite3_prepare_v2(db_, "PRAGMA user_version", -1, &version, nullptr) != SQLITE_OK) {
    exec("ROLLBACK");
    return fail();
  }
  const bool isNew = sqlite3_step(version) == SQLITE_ROW && sqlite3_column_int(version, 0) == 0;
  sqlite3_finalize(version);
  std::vector<ABRecordID> ids;
  const std::vector<ABRecordRef> people = isNew && seed ? seed() : std::vector<ABRecordRef>();
  if (isNew && (!writeLocked(people, {}, {}, ids) || !exec("PRAGMA user_version = 1"))) {
    const std::string error = error_;
    exec("ROLLBACK");
    error_ = error;
    return false;
  }
  if (!exec("COMMIT")) return false;
  for (std::size_t i = 0; i < ids.size(); ++i) people[i]->markSaved(ids[i]);
  return true;
}

bool ABAddressBookStore::exec(const char* sql) {
  return sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) == SQLITE_OK || fail();
}

bool ABAddressBookStore::fail() {
  error_ = sqlite3_errmsg(db_);
  return false;
}

ABRecordRef ABAddressBookStore::readRow(sqlite3_stmt* statement) const {
  std::array<std::optional<std::string>, 10> texts;
  for (int i = 0; i < kTextCount; ++i)
    texts[static_cast<std::size_t>(i)] = columnBytes(statement, i + 1);
  std::optional<double> birthday;
  if (sqlite3_column_type(statement, kBirthdayColumn) != SQLITE_NULL) {
    birthday = sqlite3_column_double(statement, kBirthdayColumn);
  }
  auto record = std::make_shared<ABRecord>();
  record->loadStored(static_cast<ABRecordID>(sqlite3_column_int64(statement, 0)), std::move(texts),
                     birthday, columnBytes(statement, kMultiColumn).value_or(""),
                     columnBytes(statement, kImageColumn));
  return record;
}

bool ABAddressBookStore::forEach(const std::function<bool(ABRecordRef)>& visit) {
  sqlite3_stmt* statement = statements_[kSelectAll];
  Reset reset{statement};
  int status;
  while ((status = sqlite3_step(statement)) == SQLITE_ROW) {
    if (!visit(readRow(statement))) return true;
  }
  return status == SQLITE_DONE || fail();
}

ABRecordRef ABAddressBookStore::fetch(ABRecordID recordID) {
  sqlite3_stmt* statement = statements_[kSelectOne];
  Reset reset{statement};
  sqlite3_bind_int64(statement, 1, recordID);
  return sqlite3_step(statement) == SQLITE_ROW ? readRow(statement) : nullptr;
}

bool ABAddressBookStore::bindRecord(sqlite3_stmt* statement, const ABRecord& record) {
  int status = SQLITE_OK;
  for (int i = 0; i < kTextCount && status == SQLITE_OK; ++i) {
    const ABValue value = record.copyValue(i);
    const auto* text = std::get_if<std::string>(&value);
    status = bindOptional(statement, i + 2, text ? std::optional(*text) : std::nullopt, false);
  }
  if (status == SQLITE_OK) {
    status = record.birthday() ? sqlite3_bind_double(statement, 12, *record.birthday())
                               : sqlite3_bind_null(statement, 12);
  }
  if (status == SQLITE_OK) {
    status = bindOptional(statement, 13, record.storedMultiValues(), false);
  }
  if (status == SQLITE_OK) status = bindOptional(statement, 14, record.copyImageData(), true);
  return status == SQLITE_OK || fail();
}

bool ABAddressBookStore::step(Statement which) {
  return sqlite3_step(statements_[which]) == SQLITE_DONE || fail();
}

bool ABAddressBookStore::writeLocked(const std::vector<ABRecordRef>& added,
                                     const std::vector<ABRecordRef>& changed,
                                     const std::vector<ABRecordID>& removed,
                                     std::vector<ABRecordID>& newIDs) {
  for (const ABRecordRef& record : added) {
    Reset reset{statements_[kInsert]};
    if (!bindRecord(statements_[kInsert], *record) || !step(kInsert)) return false;
    newIDs.push_back(static_cast<ABRecordID>(sqlite3_last_insert_rowid(db_)));
  }
  for (const ABRecordRef& record : changed) {
    Reset reset{statements_[kUpdate]};
    sqlite3_bind_int64(statements_[kUpdate], 1, record->recordID());
    if (!bindRecord(statements_[kUpdate], *record) || !step(kUpdate)) return false;
  }
  for (ABRecordID recordID : removed) {
    Reset reset{statements_[kDelete]};
    sqlite3_bind_int64(statements_[kDelete], 1, recordID);
    if (!step(kDelete)) return false;
  }
  return true;
}

bool ABAddressBookStore::write(const std::vector<ABRecordRef>& added,
                               const std::vector<ABRecordRef>& changed,
                               const std::vector<ABRecordID>& removed) {
  if (!exec("BEGIN IMMEDIATE")) return false;
  std::vector<ABRecordID> ids;
  if (!writeLocked(added, changed, removed, ids) || !exec("COMMIT")) {
    const std::string error = error_;
    exec("ROLLBACK");
    error_ = error;
    return false;
  }
  for (std::size_t i = 0; i < ids.size(); ++i) added[i]->markSaved(ids[i]);
  for (const ABRecordRef& record : changed) record->markSaved(record->recordID());
  return true;
}
