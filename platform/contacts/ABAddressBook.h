#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/contacts/ABAddressBookStore.h"
#include "platform/contacts/ABRecord.h"

// The device's address book: the SQLite store `device/contacts.sqlite` under the sandbox root
// (the home folder), seeded from `device/contacts.json` (an array of W3C-style contacts, see
// ABPersonImport) when the store does not exist yet. Access follows the "contacts" entry of
// the device permissions. Each book is its own view of the store: additions, edits of the
// records it handed out and removals stay in the book until `save`, which writes them in one
// transaction. A book is used by one thread at a time.
class ABAddressBook {
 public:
  using AccessCompletion = std::function<void(bool granted, std::optional<std::string> error)>;

  // Null with `error` set when the store cannot be opened (no sandbox, unreadable file).
  static std::shared_ptr<ABAddressBook> createWithOptions(std::string& error);
  static ABAuthorizationStatus getAuthorizationStatus();
  // Asks the user when access is not determined yet. The completion runs once, on a global
  // queue (never the calling thread's turn), after the answer.
  void requestAccessWithCompletion(AccessCompletion completion);

  // Every person in record order, added and unsaved ones last; `visit` answers whether to go
  // on. People are read one at a time, so a scan holds one stored person in memory; the
  // records it sees are not kept (edit a record from getPersonWithRecordID). False when the
  // store could not be read.
  bool forEachPerson(const std::function<bool(const ABRecordRef&)>& visit);
  std::vector<ABRecordRef> copyArrayOfAllPeople();
  // The same record object for the same id as long as the book lives; null when none.
  ABRecordRef getPersonWithRecordID(ABRecordID recordID);
  // False for null or a record already in a book.
  bool addRecord(const ABRecordRef& record);
  // False for a record that is not in this book.
  bool removeRecord(const ABRecordRef& record);
  bool hasUnsavedChanges() const;
  // Writes everything pending in one transaction; on failure nothing is written, the changes
  // stay pending and `error` tells why.
  bool save(std::string& error);

  // The store's path under a sandbox root, and its seed's.
  static std::string storePath(const std::string& root);
  static std::string seedPath(const std::string& root);

 private:
  explicit ABAddressBook(std::unique_ptr<ABAddressBookStore> store) : store_(std::move(store)) {}

  std::unique_ptr<ABAddressBookStore> store_;
  std::map<ABRecordID, ABRecordRef> fetched_;
  std::vector<ABRecordRef> added_;
  std::vector<ABRecordID> removed_;
};

using ABAddressBookRef = std::shared_ptr<ABAddressBook>;
