// SQLite, opened on first use: only the stores (key-value storage, contacts, photos, places)
// need it, and an application that opens none of them starts without mapping and relocating
// it. Every SQLite call in this tree goes through this table
// (`SqliteLibrary::api().sqlite3_step(...)`); a store's open calls `load` first and fails
// when it is missing. A new function is added to the list.
#pragma once

#include <sqlite3.h>

#include <string>

#include "platform/foundation/SharedLibrary.h"

#define ORVO_SQLITE_FUNCTIONS(X) \
  X(sqlite3_bind_blob)           \
  X(sqlite3_bind_double)         \
  X(sqlite3_bind_int)            \
  X(sqlite3_bind_int64)          \
  X(sqlite3_bind_null)           \
  X(sqlite3_bind_text)           \
  X(sqlite3_busy_timeout)        \
  X(sqlite3_clear_bindings)      \
  X(sqlite3_close)               \
  X(sqlite3_column_blob)         \
  X(sqlite3_column_bytes)        \
  X(sqlite3_column_double)       \
  X(sqlite3_column_int)          \
  X(sqlite3_column_int64)        \
  X(sqlite3_column_text)         \
  X(sqlite3_column_type)         \
  X(sqlite3_errcode)             \
  X(sqlite3_errmsg)              \
  X(sqlite3_exec)                \
  X(sqlite3_finalize)            \
  X(sqlite3_free)                \
  X(sqlite3_last_insert_rowid)   \
  X(sqlite3_open_v2)             \
  X(sqlite3_prepare_v2)          \
  X(sqlite3_prepare_v3)          \
  X(sqlite3_reset)               \
  X(sqlite3_step)                \
  X(sqlite3_wal_checkpoint_v2)

class SqliteLibrary {
 public:
#define ORVO_SQLITE_MEMBER(name) decltype(&::name) name = nullptr;
  ORVO_SQLITE_FUNCTIONS(ORVO_SQLITE_MEMBER)
#undef ORVO_SQLITE_MEMBER

  // Opens the library once (any thread; later calls answer at once). Null when it or one of
  // the functions is missing; `error`, when given, then says which.
  static const SqliteLibrary* load(std::string* error = nullptr) {
    return LoadedTable<SqliteLibrary>::load(error);
  }
  // The loaded table. Only for code reached after a successful `load` (a store that opened);
  // a missing library here ends the process.
  static const SqliteLibrary& api() {
    return LoadedTable<SqliteLibrary>::api();
  }

 private:
  friend class LoadedTable<SqliteLibrary>;
  static constexpr const char* kLibraryName = "libsqlite3";
  bool bind(std::string& error);
};
