/*
 * Keeps people as rows of one SQLite table, with one connection and five prepared statements per
 * store. Opening takes an idle connection or makes a new one, on which prepare must run before
 * seedIfNew, since seeding needs the table and the insert statement. Reads step a select and turn
 * each row into a record through readRow; writes go through writeLocked inside a transaction begun
 * by write or seedIfNew. Failures routed through fail leave SQLite's message in error_, which is
 * copied aside before a rollback can replace it. New ids reach the records only after the commit.
 */
#include "platform/contacts/ABAddressBookStore.h"

#include <cstring>
#include <deque>
#include <filesystem>
#include <mutex>
#include <system_error>

#include "platform/foundation/SqliteLibrary.h"

namespace {

// Every book opens its own connection and so starts with a cold page cache: pages are mapped
// rather than copied in by a read call each, so a scan costs what a warm one does.
constexpr const char* kSchema =
    "PRAGMA journal_mode=WAL;"
    "PRAGMA synchronous=NORMAL;"
    "PRAGMA mmap_size=268435456;"
    "CREATE TABLE IF NOT EXISTS people("
    "  id INTEGER PRIMARY KEY AUTOINCREMENT,"
    "  fields BLOB NOT NULL, multi TEXT NOT NULL DEFAULT '', image BLOB);";

// Positions in the select lists of statementText, counted from 0 with the id first. Both selects
// must keep this order because readRow serves them both.
constexpr int kFieldsColumn = 1;
constexpr int kMultiColumn = 2;
constexpr int kImageColumn = 3;
// Marks a text that is not set, which keeps it distinct from an empty text of length 0.
constexpr std::uint32_t kAbsent = 0xFFFFFFFF;

// The texts and the birthday of a person in one value, so that a scan reads three columns a
// row: for each text property in order, its length (4 bytes, little-endian; all ones for none)
// and its bytes, then a flag byte and the birthday's 8 bytes.
void appendLength(std::string& out, std::uint32_t length) {
  // Lowest byte first: a length of 300 (0x012C) is written as 2C 01 00 00.
  for (int shift = 0; shift < 32; shift += 8) out += static_cast<char>((length >> shift) & 0xFF);
}

std::string encodeFields(const ABRecord& record) {
  std::string out;
  // Values carry no property number, so their position alone identifies them. Changing the order
  // or number of text properties makes existing rows unreadable or shifts their texts. "Ann"
  // becomes 03 00 00 00 41 6E 6E, and a missing text FF FF FF FF.
  for (ABPropertyID property = 0; property < ABRecord::kTextPropertyCount; ++property) {
    const ABValue value = record.copyValue(property);
    const auto* text = std::get_if<std::string>(&value);
    appendLength(out, text != nullptr ? static_cast<std::uint32_t>(text->size()) : kAbsent);
    if (text != nullptr) out += *text;
  }
  const auto birthday = record.birthday();
  out += static_cast<char>(birthday ? 1 : 0);
  // The eight bytes are written even without a birthday, so the tail is always nine bytes long and
  // decodeFields can check its size exactly.
  const double seconds = birthday.value_or(0);
  out.append(reinterpret_cast<const char*>(&seconds), sizeof seconds);
  return out;
}

// False for bytes that are not that form (a damaged or foreign file).
bool decodeFields(std::string_view bytes, ABRecord::Texts& texts, std::optional<double>& birthday) {
  std::size_t at = 0;
  for (auto& text : texts) {
    // The checks keep at no greater than the size, so this unsigned subtraction cannot wrap round.
    if (bytes.size() - at < 4) return false;
    std::uint32_t length = 0;
    // Starts at the last byte because it is the highest: 2C 01 00 00 builds up 0, 0, 1, then
    // 0x012C, which is 300.
    for (int i = 3; i >= 0; --i) length = (length << 8) | static_cast<unsigned char>(bytes[at + i]);
    at += 4;
    if (length == kAbsent) continue;
    if (bytes.size() - at < length) return false;
    text = std::string(bytes.substr(at, length));
    at += length;
  }
  // Exactly the flag and the birthday must remain; leftover bytes mean a different layout and are
  // refused as well as missing ones.
  if (bytes.size() - at != 1 + sizeof(double)) return false;
  if (bytes[at] != 0) {
    double seconds = 0;
    // Copied rather than read through a cast pointer, since the value can start at an address not
    // aligned for a double.
    std::memcpy(&seconds, bytes.data() + at + 1, sizeof seconds);
    birthday = seconds;
  }
  return true;
}

constexpr int kBusyTimeoutMs = 5000;

// The numbers are those of the Statement enum, and prepare fills statements_ by them, so both must
// change together. The insert starts at ?2 so that bindRecord can use the same positions for it
// and for the update, where ?1 is the id.
const char* statementText(int which) {
  switch (which) {
    case 0:
      return "SELECT id, fields, multi, image FROM people ORDER BY id";
    case 1:
      return "SELECT id, fields, multi, image FROM people WHERE id = ?1";
    case 2:
      return "INSERT INTO people(fields, multi, image) VALUES(?2, ?3, ?4)";
    case 3:
      return "UPDATE people SET fields = ?2, multi = ?3, image = ?4 WHERE id = ?1";
    default:
      return "DELETE FROM people WHERE id = ?1";
  }
}

std::optional<std::string> columnBytes(sqlite3_stmt* statement, int column) {
  if (SqliteLibrary::api().sqlite3_column_type(statement, column) == SQLITE_NULL)
    return std::nullopt;
  const auto* bytes =
      static_cast<const char*>(SqliteLibrary::api().sqlite3_column_blob(statement, column));
  const int size = SqliteLibrary::api().sqlite3_column_bytes(statement, column);
  // SQLite gives a null pointer for a blob of length zero. NULL was ruled out above, so this is an
  // empty value and not a missing one.
  return bytes == nullptr ? std::string() : std::string(bytes, static_cast<std::size_t>(size));
}

int bindOptional(sqlite3_stmt* statement, int index, const std::optional<std::string>& text,
                 bool blob) {
  if (!text) return SqliteLibrary::api().sqlite3_bind_null(statement, index);
  const int size = static_cast<int>(text->size());
  // SQLITE_TRANSIENT makes SQLite copy the bytes during the call, so the text need not live until
  // the statement is stepped.
  return blob ? SqliteLibrary::api().sqlite3_bind_blob(statement, index, text->data(), size,
                                                       SQLITE_TRANSIENT)
              : SqliteLibrary::api().sqlite3_bind_text(statement, index, text->data(), size,
                                                       SQLITE_TRANSIENT);
}

// Resets the statement when the scope ends, whatever happened.
struct Reset {
  sqlite3_stmt* statement;
  // A select left unreset would keep its read transaction open. Resetting does not drop bound
  // values, so they are cleared separately and cannot carry over into the next use.
  ~Reset() {
    SqliteLibrary::api().sqlite3_reset(statement);
    SqliteLibrary::api().sqlite3_clear_bindings(statement);
  }
};
}  // namespace

std::unique_ptr<ABAddressBookStore> ABAddressBookStore::open(
    const std::string& path, const std::function<std::vector<ABRecordRef>()>& seed,
    std::string& error) {
  // An idle store has been prepared and seeded before, so it skips all the steps below.
  if (auto idle = takeIdle(path)) return idle;
  std::error_code folderError;
  // A failure here is not reported by itself; without the folder the open below fails and supplies
  // the message.
  std::filesystem::create_directories(std::filesystem::path(path).parent_path(), folderError);
  if (SqliteLibrary::load(&error) == nullptr) return nullptr;
  sqlite3* db = nullptr;
  // NOMUTEX turns off SQLite's own locking of the connection, which relies on each store being
  // used by one thread at a time.
  const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
  if (SqliteLibrary::api().sqlite3_open_v2(path.c_str(), &db, flags, nullptr) != SQLITE_OK) {
    // A failed open can still return a handle. The message belongs to it, so it is copied before
    // the close.
    error =
        db != nullptr ? SqliteLibrary::api().sqlite3_errmsg(db) : "cannot open the address book";
    SqliteLibrary::api().sqlite3_close(db);
    return nullptr;
  }
  // The store owns the connection from here on, so the failure return below closes it through the
  // destructor.
  std::unique_ptr<ABAddressBookStore> store(new ABAddressBookStore(db, path));
  if (!store->prepare() || !store->seedIfNew(seed)) {
    error = store->error_;
    return nullptr;
  }
  return store;
}

namespace {
constexpr std::size_t kIdleConnections = 4;

// Prepared connections waiting for reuse, oldest first, shared by all threads under the mutex.
struct IdleStores {
  std::mutex mutex;
  std::deque<std::unique_ptr<ABAddressBookStore>> stores;
};

IdleStores& idleStores() {
  // Allocated once and not destroyed at exit, so waiting connections are not closed during static
  // destruction, when other globals may already be gone.
  static auto* idle = new IdleStores;
  return *idle;
}
}  // namespace

// Hands over the oldest waiting store for the same path. A match leaves the list in either case:
// it goes to the caller, or is closed here when nothing exists at the path any more.
std::unique_ptr<ABAddressBookStore> ABAddressBookStore::takeIdle(const std::string& path) {
  IdleStores& idle = idleStores();
  std::lock_guard lock(idle.mutex);
  for (auto it = idle.stores.begin(); it != idle.stores.end(); ++it) {
    if ((*it)->path_ != path) continue;
    auto store = std::move(*it);
    idle.stores.erase(it);
    // The file may have been replaced while the connection waited.
    std::error_code error;
    if (std::filesystem::exists(path, error)) return store;
    return nullptr;
  }
  return nullptr;
}

void ABAddressBookStore::recycle(std::unique_ptr<ABAddressBookStore> store) {
  if (!store) return;
  // Declared before the lock so that it is destroyed after it: the evicted connection closes once
  // the mutex is free, and other threads do not wait for that.
  std::unique_ptr<ABAddressBookStore> closed;
  IdleStores& idle = idleStores();
  std::lock_guard lock(idle.mutex);
  idle.stores.push_back(std::move(store));
  // With four waiting, a fifth pushes out the one that has waited longest.
  if (idle.stores.size() > kIdleConnections) {
    closed = std::move(idle.stores.front());
    idle.stores.pop_front();
  }
}

ABAddressBookStore::~ABAddressBookStore() {
  // Statements go first, because sqlite3_close refuses a connection that still has some. After a
  // prepare that stopped halfway the rest are null, which finalize accepts.
  for (sqlite3_stmt* statement : statements_) SqliteLibrary::api().sqlite3_finalize(statement);
  SqliteLibrary::api().sqlite3_close(db_);
}

bool ABAddressBookStore::prepare() {
  // Set before the schema runs, so that a lock held by another connection is waited for, up to
  // five seconds, instead of failing at once.
  SqliteLibrary::api().sqlite3_busy_timeout(db_, kBusyTimeoutMs);
  // The table must exist before the statements are compiled, since preparing them checks its name
  // and columns.
  if (!exec(kSchema)) return false;
  for (int i = 0; i < kCount; ++i) {
    if (SqliteLibrary::api().sqlite3_prepare_v3(db_, statementText(i), -1,
                                                SQLITE_PREPARE_PERSISTENT, &statements_[i],
                                                nullptr) != SQLITE_OK) {
      return fail();
    }
  }
  return true;
}

// The user version marks a seeded file: a new file has 0. Checked and set inside one write
// transaction, so two books opening a new file at once seed it once.
bool ABAddressBookStore::seedIfNew(const std::function<std::vector<ABRecordRef>()>& seed) {
  // A seeded file needs no write lock: only a new one is checked again under the lock.
  const int version = userVersion();
  if (version < 0) return fail();
  if (version != 0) return true;
  // IMMEDIATE takes the write lock at the start. Of two books that both saw 0, the second waits
  // here and then finds 1.
  if (!exec("BEGIN IMMEDIATE")) return false;
  const bool isNew = userVersion() == 0;
  std::vector<ABRecordID> ids;
  // The seed is asked for only when the version is still 0 under the lock, so the book that lost
  // the race does not read it.
  const std::vector<ABRecordRef> people = isNew && seed ? seed() : std::vector<ABRecordRef>();
  // The mark is set in the same transaction as the people: a run that ends before the commit
  // leaves neither, and the next open seeds again. An empty seed sets the mark too.
  if (isNew && (!writeLocked(people, {}, {}, ids) || !exec("PRAGMA user_version = 1"))) {
    const std::string error = error_;
    exec("ROLLBACK");
    error_ = error;
    return false;
  }
  if (!exec("COMMIT")) return false;
  // When another book did the seeding, ids is empty and nothing is marked.
  for (std::size_t i = 0; i < ids.size(); ++i) people[i]->markSaved(ids[i]);
  return true;
}

int ABAddressBookStore::userVersion() {
  sqlite3_stmt* version = nullptr;
  if (SqliteLibrary::api().sqlite3_prepare_v2(db_, "PRAGMA user_version", -1, &version, nullptr) !=
      SQLITE_OK) {
    return -1;
  }
  const int value = SqliteLibrary::api().sqlite3_step(version) == SQLITE_ROW
                        ? SqliteLibrary::api().sqlite3_column_int(version, 0)
                        : -1;
  // Finalized before returning, since an unfinished statement would hold its read open and keep
  // the connection from closing.
  SqliteLibrary::api().sqlite3_finalize(version);
  return value;
}

bool ABAddressBookStore::exec(const char* sql) {
  return SqliteLibrary::api().sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) == SQLITE_OK ||
         fail();
}

bool ABAddressBookStore::fail() {
  error_ = SqliteLibrary::api().sqlite3_errmsg(db_);
  return false;
}

// A row that does not read back is taken as an empty person rather than failing the scan.
ABRecordRef ABAddressBookStore::readRow(sqlite3_stmt* statement) const {
  ABRecord::Texts texts;
  std::optional<double> birthday;
  const auto* fields =
      static_cast<const char*>(SqliteLibrary::api().sqlite3_column_blob(statement, kFieldsColumn));
  const auto size =
      static_cast<std::size_t>(SqliteLibrary::api().sqlite3_column_bytes(statement, kFieldsColumn));
  if (fields == nullptr || !decodeFields(std::string_view(fields, size), texts, birthday)) {
    // Decoding may have filled some texts before it met the damage, so these are discarded too.
    // The id, multi-values and image are still loaded from their own columns.
    texts = {};
    birthday.reset();
  }
  auto record = std::make_shared<ABRecord>();
  record->loadStored(
      static_cast<ABRecordID>(SqliteLibrary::api().sqlite3_column_int64(statement, 0)),
      std::move(texts), birthday, columnBytes(statement, kMultiColumn).value_or(""),
      columnBytes(statement, kImageColumn));
  return record;
}

bool ABAddressBookStore::forEach(const std::function<bool(ABRecordRef)>& visit) {
  sqlite3_stmt* statement = statements_[kSelectAll];
  // Ends the read on every way out, including an early stop. The statement is shared by all scans
  // of this store, so visit must not start another one; fetch has its own.
  Reset reset{statement};
  int status;
  while ((status = SqliteLibrary::api().sqlite3_step(statement)) == SQLITE_ROW) {
    // Stopping at the visitor's wish is a success; false is kept for read errors.
    if (!visit(readRow(statement))) return true;
  }
  return status == SQLITE_DONE || fail();
}

ABRecordRef ABAddressBookStore::fetch(ABRecordID recordID) {
  sqlite3_stmt* statement = statements_[kSelectOne];
  Reset reset{statement};
  SqliteLibrary::api().sqlite3_bind_int64(statement, 1, recordID);
  return SqliteLibrary::api().sqlite3_step(statement) == SQLITE_ROW ? readRow(statement) : nullptr;
}

bool ABAddressBookStore::bindRecord(sqlite3_stmt* statement, const ABRecord& record) {
  const std::string fields = encodeFields(record);
  // SQLITE_OK is 0, so the combined value is 0 only if all three binds succeeded. Other values may
  // mix several codes, and the message therefore comes from the connection.
  const int status =
      SqliteLibrary::api().sqlite3_bind_blob(statement, 2, fields.data(),
                                             static_cast<int>(fields.size()), SQLITE_TRANSIENT) |
      bindOptional(statement, 3, record.storedMultiValues(), false) |
      bindOptional(statement, 4, record.copyImageData(), true);
  return status == SQLITE_OK || fail();
}

bool ABAddressBookStore::step(Statement which) {
  // An insert, update or delete returns no rows, so DONE is its success. An id that matches no row
  // also ends in DONE.
  return SqliteLibrary::api().sqlite3_step(statements_[which]) == SQLITE_DONE || fail();
}

bool ABAddressBookStore::writeLocked(const std::vector<ABRecordRef>& added,
                                     const std::vector<ABRecordRef>& changed,
                                     const std::vector<ABRecordID>& removed,
                                     std::vector<ABRecordID>& newIDs) {
  for (const ABRecordRef& record : added) {
    // Declared inside the loop so that the statement is reset and cleared between records, as it
    // must be before new values can be bound.
    Reset reset{statements_[kInsert]};
    if (!bindRecord(statements_[kInsert], *record) || !step(kInsert)) return false;
    // Read straight after the insert, because the next one replaces it. The ids follow the order
    // of added, so newIDs[i] belongs to added[i].
    newIDs.push_back(static_cast<ABRecordID>(SqliteLibrary::api().sqlite3_last_insert_rowid(db_)));
  }
  for (const ABRecordRef& record : changed) {
    Reset reset{statements_[kUpdate]};
    SqliteLibrary::api().sqlite3_bind_int64(statements_[kUpdate], 1, record->recordID());
    if (!bindRecord(statements_[kUpdate], *record) || !step(kUpdate)) return false;
  }
  for (ABRecordID recordID : removed) {
    Reset reset{statements_[kDelete]};
    SqliteLibrary::api().sqlite3_bind_int64(statements_[kDelete], 1, recordID);
    if (!step(kDelete)) return false;
  }
  return true;
}

bool ABAddressBookStore::write(const std::vector<ABRecordRef>& added,
                               const std::vector<ABRecordRef>& changed,
                               const std::vector<ABRecordID>& removed) {
  if (!exec("BEGIN IMMEDIATE")) return false;
  std::vector<ABRecordID> ids;
  // A commit that fails takes the same path as a failed statement: the rollback ends the
  // transaction, so the connection can begin another.
  if (!writeLocked(added, changed, removed, ids) || !exec("COMMIT")) {
    // ROLLBACK can fail as well and put its own message in error_, so the first cause is kept and
    // restored.
    const std::string error = error_;
    exec("ROLLBACK");
    error_ = error;
    return false;
  }
  // Done after the commit, so a failed write leaves records without ids that never came to exist.
  for (std::size_t i = 0; i < ids.size(); ++i) added[i]->markSaved(ids[i]);
  for (const ABRecordRef& record : changed) record->markSaved(record->recordID());
  return true;
}
