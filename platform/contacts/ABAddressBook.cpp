/*
 * Presents the people of one SQLite store as an editable view held in memory. Reads combine the
 * stored rows with three pieces of state: records already handed out (fetched_), pending additions
 * (added_) and ids waiting for deletion (removed_), which hide their rows until the save. Edits
 * are tracked for records that came from getPersonWithRecordID or were added and then saved;
 * changing one that a scan has just read from its row has no effect on save. A save passes all
 * pending work to the store and moves the additions into fetched_ once the write has committed.
 */
#include "platform/contacts/ABAddressBook.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/contacts/ABPersonImport.h"
#include "platform/foundation/DevicePermissions.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/JSONReader.h"
#include "platform/foundation/NSPathUtilities.h"

namespace fs = std::filesystem;

namespace {
constexpr const char* kService = "contacts";

std::vector<ABRecordRef> readSeed(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // A missing seed yields no people, and the new store is still marked as seeded, so a seed put
  // there later is not read.
  if (!in) return {};
  const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  return ABPersonImport::peopleFromJSON(JSONReader::parse(text));
}
}  // namespace

std::string ABAddressBook::storePath(const std::string& root) {
  return (fs::path(root) / "device" / "contacts.sqlite").string();
}

std::string ABAddressBook::seedPath(const std::string& root) {
  return (fs::path(root) / "device" / "contacts.json").string();
}

std::shared_ptr<ABAddressBook> ABAddressBook::createWithOptions(std::string& error) {
  const std::string root = NSHomeDirectory();
  if (root.empty()) {
    error = "no sandbox holds an address book";
    return nullptr;
  }
  // The seed callback may hold root by reference because open calls it, if at all, before
  // returning.
  auto store = ABAddressBookStore::open(
      storePath(root), [&root] { return readSeed(seedPath(root)); }, error);
  if (!store) return nullptr;
  return std::shared_ptr<ABAddressBook>(new ABAddressBook(std::move(store)));
}

ABAuthorizationStatus ABAddressBook::getAuthorizationStatus() {
  switch (DevicePermissions::current().status(kService)) {
    case DevicePermissions::Status::restricted:
      return kABAuthorizationStatusRestricted;
    case DevicePermissions::Status::denied:
      return kABAuthorizationStatusDenied;
    // This interface predates limited access: a limited grant reads as a grant.
    case DevicePermissions::Status::authorized:
    case DevicePermissions::Status::limited:
      return kABAuthorizationStatusAuthorized;
    // A status not named above reads as not determined, so the caller may still ask.
    default:
      return kABAuthorizationStatusNotDetermined;
  }
}

void ABAddressBook::requestAccessWithCompletion(AccessCompletion completion) {
  DevicePermissions::current().request(
      kService, [completion = std::move(completion)](DevicePermissions::Status status) {
        // Counts the same two statuses as a grant as getAuthorizationStatus does, so the two
        // answers agree.
        const bool granted = status == DevicePermissions::Status::authorized ||
                             status == DevicePermissions::Status::limited;
        if (!completion) return;
        // Queued even when the permission is already settled, so the completion cannot run inside
        // this call. A refusal arrives as granted false without an error text.
        dispatch_async(dispatch_get_global_queue(DISPATCH_QUEUE_PRIORITY_DEFAULT, 0),
                       [completion, granted] { completion(granted, std::nullopt); });
      });
}

bool ABAddressBook::forEachPerson(const std::function<bool(const ABRecordRef&)>& visit) {
  bool goOn = true;
  // When the visitor stops early, goOn keeps the added records from being visited too, and the
  // result is still true. After a read failure goOn stays true, so the added ones are visited
  // although the result is false.
  const bool read = store_->forEach([&](ABRecordRef stored) {
    const ABRecordID recordID = stored->recordID();
    if (std::find(removed_.begin(), removed_.end(), recordID) != removed_.end()) return true;
    auto kept = fetched_.find(recordID);
    // The object handed out earlier replaces the fresh row, so a scan shows its unsaved edits.
    goOn = visit(kept != fetched_.end() ? kept->second : stored);
    return goOn;
  });
  for (std::size_t i = 0; goOn && i < added_.size(); ++i) goOn = visit(added_[i]);
  return read;
}

std::vector<ABRecordRef> ABAddressBook::copyArrayOfAllPeople() {
  std::vector<ABRecordRef> people;
  forEachPerson([&people](const ABRecordRef& record) {
    people.push_back(record);
    return true;
  });
  return people;
}

ABRecordRef ABAddressBook::getPersonWithRecordID(ABRecordID recordID) {
  if (std::find(removed_.begin(), removed_.end(), recordID) != removed_.end()) return nullptr;
  if (auto kept = fetched_.find(recordID); kept != fetched_.end()) return kept->second;
  for (const ABRecordRef& record : added_) {
    // Pending records share the invalid id, so a lookup by it must not return the first of them.
    if (record->recordID() == recordID && recordID != kABRecordInvalidID) return record;
  }
  ABRecordRef record = recordID == kABRecordInvalidID ? nullptr : store_->fetch(recordID);
  // Keeping the object gives later lookups the same one and lets save find its edits.
  if (record) fetched_[recordID] = record;
  return record;
}

bool ABAddressBook::addRecord(const ABRecordRef& record) {
  // A valid id means the record already has a row, and inserting it again would duplicate the
  // person.
  if (!record || record->recordID() != kABRecordInvalidID) return false;
  if (std::find(added_.begin(), added_.end(), record) != added_.end()) return false;
  added_.push_back(record);
  return true;
}

bool ABAddressBook::removeRecord(const ABRecordRef& record) {
  if (!record) return false;
  // An addition that was never saved is simply forgotten; the store has no row to delete.
  if (auto at = std::find(added_.begin(), added_.end(), record); at != added_.end()) {
    added_.erase(at);
    return true;
  }
  auto kept = fetched_.find(record->recordID());
  // Compares the object and not just the id, so a second copy of the same person is refused.
  if (kept == fetched_.end() || kept->second != record) return false;
  removed_.push_back(record->recordID());
  // Leaving fetched_ also drops unsaved edits, so save deletes the row without updating it first.
  fetched_.erase(kept);
  return true;
}

bool ABAddressBook::hasUnsavedChanges() const {
  return !added_.empty() || !removed_.empty() ||
         std::any_of(fetched_.begin(), fetched_.end(),
                     [](const auto& entry) { return entry.second->isModified(); });
}

bool ABAddressBook::save(std::string& error) {
  std::vector<ABRecordRef> changed;
  for (const auto& [recordID, record] : fetched_) {
    if (record->isModified()) changed.push_back(record);
  }
  // On failure the pending lists stay as they were, so save can be called again.
  if (!store_->write(added_, changed, removed_)) {
    error = store_->lastError();
    return false;
  }
  // The write has given each added record its id by now: one stored as 7 becomes fetched_[7], and
  // looking up 7 returns the object the caller added.
  for (const ABRecordRef& record : added_) fetched_[record->recordID()] = record;
  added_.clear();
  removed_.clear();
  return true;
}
