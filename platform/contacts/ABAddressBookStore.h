#pragma once

#include <sqlite3.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/contacts/ABRecord.h"

// The address book's SQLite file: one row per person, the texts in columns, the multi-values
// as one stored text, the image as a blob. Record ids come from AUTOINCREMENT, so an id is
// never given twice, across runs included. Every value is bound; no text becomes SQL.
// One connection per store; a store is used by one thread at a time.
class ABAddressBookStore {
 public:
  // Opens (creating the file and its folder) the store at `path`. When the file is new, the
  // people of `seed` (called once, inside the creating transaction) are written first.
  // Null with `error` set on failure.
  static std::unique_ptr<ABAddressBookStore> open(
      const std::string& path, const std::function<std::vector<ABRecordRef>()>& seed,
      std::string& error);
  ~ABAddressBookStore();
  ABAddressBookStore(const ABAddressBookStore&) = delete;
  ABAddressBookStore& operator=(const ABAddressBookStore&) = delete;

  // Every person in id order, one row in memory at a time; `visit` answers whether to go on.
  // False when reading failed.
  bool forEach(const std::function<bool(ABRecordRef)>& visit);
  // Null when no person has the id (or reading failed).
  ABRecordRef fetch(ABRecordID recordID);
  // In one transaction: inserts `added` (each gets its id), updates `changed`, deletes
  // `removed`. All or nothing; records are marked saved only when it commits.
  bool write(const std::vector<ABRecordRef>& added, const std::vector<ABRecordRef>& changed,
             const std::vector<ABRecordID>& removed);
  const std::string& lastError() const { return error_; }

 private:
  enum Statement { kSelectAll, kSelectOne, kInsert, kUpdate, kDelete, kCount };

  explicit ABAddressBookStore(sqlite3* db) : db_(db) {}
  bool prepare();
  bool seedIfNew(const std::function<std::vector<ABRecordRef>()>& seed);
  bool exec(const char* sql);
  bool fail();
  ABRecordRef readRow(sqlite3_stmt* statement) const;
  bool bindRecord(sqlite3_stmt* statement, const ABRecord& record);
  bool step(Statement which);
  bool writeLocked(const std::vector<ABRecordRef>& added, const std::vector<ABRecordRef>& changed,
                   const std::vector<ABRecordID>& removed, std::vector<ABRecordID>& newIDs);

  sqlite3* db_;
  sqlite3_stmt* statements_[kCount] = {};
  std::string error_;
};
