/*
 * Keeps the text pairs of one domain in a database under a root folder, callable from C++ and
 * through selectors. The selector entry points check and convert their arguments, then call the
 * public methods, which take mutex_; the methods ending in Locked rely on the caller holding it.
 * Items can be read and written once setRootPath() has opened a database. The key list is read on
 * first need and kept in keys_, with known_ as its lookup set, and the two are dropped together
 * when a change could make them stale.
 */
#include "host/storage/MVRStorage.h"

#include <filesystem>

#include "platform/objc/ClassBuilder.h"
#include "platform/objc/NSBlock.h"
#include "platform/objc/NSString.h"

namespace {

// Selector entry points take plain objects: a key or value that is not text is refused,
// never read as the empty text.
const NSString* textArgument(id object) {
  return dynamic_cast<const NSString*>(object);
}

MVRStorage::Error noRootPath() {
  return {SQLITE_MISUSE, "storage has no root path"};
}

Ref<NSString> optionalText(const std::optional<std::string>& text) {
  return text ? NSString::make(*text) : nullptr;
}

// The callback, when given, hears the outcome once, before the call returns.
bool answer(const Ref<NSBlock>& callback, bool succeeded) {
  objc_callBlock<void>(callback, succeeded);
  return succeeded;
}

bool setRootPathEntry(MVRStorage* self, id folder) {
  const NSString* text = textArgument(folder);
  return text != nullptr && self->setRootPath(text->UTF8String());
}

Ref<NSString> getItemEntry(MVRStorage* self, id key) {
  const NSString* text = textArgument(key);
  return text == nullptr ? nullptr : optionalText(self->getItem(text->UTF8String()));
}

bool setItemEntry(MVRStorage* self, id key, id value, Ref<NSBlock> callback) {
  const NSString* keyText = textArgument(key);
  const NSString* valueText = textArgument(value);
  // The write finishes and releases mutex_ before the callback runs, so the callback may use the
  // storage itself. A refused argument skips the write and reports false.
  return answer(callback, keyText != nullptr && valueText != nullptr &&
                              self->setItem(keyText->UTF8String(), valueText->UTF8String()));
}

bool setItemPersistentEntry(MVRStorage* self, id key, id value, Ref<NSBlock> callback) {
  return setItemEntry(self, key, value, std::move(callback));
}

bool removeItemEntry(MVRStorage* self, id key, Ref<NSBlock> callback) {
  const NSString* text = textArgument(key);
  return answer(callback, text != nullptr && self->removeItem(text->UTF8String()));
}

Ref<NSString> keyEntry(MVRStorage* self, long index) {
  return optionalText(self->key(index));
}

}  // namespace

OBJC_IMPLEMENT(MVRStorage) {
  builder.function<&setRootPathEntry>("setRootPath:");
  builder.function<&getItemEntry>("getItem:");
  builder.function<&setItemEntry>("setItem:value:callback:");
  builder.function<&setItemPersistentEntry>("setItemPersistent:value:callback:");
  builder.function<&removeItemEntry>("removeItem:callback:");
  builder.function<&keyEntry>("key:");
  builder.method<&MVRStorage::clear>("clear");
  builder.method<&MVRStorage::length>("length");
  builder.method<&MVRStorage::serialize>("serialize");
}

Ref<MVRStorage> MVRStorage::make(std::string domain) {
  auto storage = objc_new<MVRStorage>();
  storage->domain_ = std::move(domain);
  // Set up front so that lastError() has a reason to give before a folder is chosen.
  storage->closedError_ = noRootPath();
  return storage;
}

bool MVRStorage::setRootPath(const std::string& folder) {
  std::lock_guard lock(mutex_);
  // The shortcut also needs an open database, so after a failed open the same folder gets a new
  // attempt.
  if (database_ && folder == rootPath_) return true;
  // The old database is let go before the new one is tried, so a failed open leaves the storage
  // closed, not on the previous folder.
  database_.reset();
  invalidateLocked();
  rootPath_ = folder;
  if (folder.empty()) {
    closedError_ = noRootPath();
    return false;
  }
  database_ =
      StorageDatabase::open((std::filesystem::path(folder) / kDatabaseName).string(), closedError_);
  return database_ != nullptr;
}

std::string MVRStorage::rootPath() const {
  std::lock_guard lock(mutex_);
  return rootPath_;
}

std::optional<std::string> MVRStorage::getItem(const std::string& key) {
  std::lock_guard lock(mutex_);
  if (closedLocked()) return std::nullopt;
  return database_->value(domain_, key);
}

bool MVRStorage::setItem(const std::string& key, const std::string& value) {
  std::lock_guard lock(mutex_);
  return putLocked({{key, value}});
}

bool MVRStorage::setItemPersistent(const std::string& key, const std::string& value) {
  return setItem(key, value);
}

bool MVRStorage::setItems(const Pairs& pairs) {
  std::lock_guard lock(mutex_);
  return pairs.empty() || putLocked(pairs);
}

bool MVRStorage::removeItem(const std::string& key) {
  std::lock_guard lock(mutex_);
  if (closedLocked()) return false;
  // Dropped before the removal: if that fails, the cost is one more read of the keys. Removing a
  // key that is not in the list leaves the list valid.
  if (!keys_ || known_.contains(key)) invalidateLocked();
  return database_->remove(domain_, key);
}

bool MVRStorage::clear() {
  std::lock_guard lock(mutex_);
  if (closedLocked()) return false;
  invalidateLocked();
  return database_->clear(domain_);
}

long MVRStorage::length() {
  std::lock_guard lock(mutex_);
  Keys keys = keysLocked();
  return keys ? static_cast<long>(keys->size()) : 0;
}

std::optional<std::string> MVRStorage::key(long index) {
  std::lock_guard lock(mutex_);
  Keys keys = keysLocked();
  // With 3 keys the valid indexes are 0 to 2. The sign is tested before the cast, which would turn
  // -1 into a huge number.
  if (!keys || index < 0 || static_cast<size_t>(index) >= keys->size()) return std::nullopt;
  return (*keys)[static_cast<size_t>(index)];
}

// The list handed out is a constant snapshot: later changes drop the storage's own reference and
// leave the caller's list as it was.
MVRStorage::Keys MVRStorage::getAllKeys() {
  std::lock_guard lock(mutex_);
  return keysLocked();
}

bool MVRStorage::serialize() {
  std::lock_guard lock(mutex_);
  return !closedLocked() && database_->checkpoint();
}

MVRStorage::Error MVRStorage::lastError() const {
  std::lock_guard lock(mutex_);
  return database_ ? database_->lastError() : closedError_;
}

MVRStorage::Keys MVRStorage::keysLocked() {
  if (keys_ || closedLocked()) return keys_;
  std::optional<std::vector<std::string>> keys = database_->keys(domain_);
  // A failed read is not remembered, so the next call tries the database again.
  if (!keys) return nullptr;
  keys_ = std::make_shared<const std::vector<std::string>>(std::move(*keys));
  known_.reserve(keys_->size());
  for (const std::string& key : *keys_) known_.insert(key);
  return keys_;
}

void MVRStorage::invalidateLocked() {
  known_.clear();
  keys_.reset();
}

bool MVRStorage::closedLocked() {
  return database_ == nullptr;
}

// With a and b in the list, writing b keeps the list, while writing b and c drops it on reaching
// c.
bool MVRStorage::putLocked(const Pairs& pairs) {
  if (closedLocked()) return false;
  // Only a new key changes the key list; a failed write may have stored nothing, which the
  // list rebuilt from the database then shows.
  for (const auto& pair : pairs) {
    if (!keys_ || !known_.contains(pair.first)) {
      invalidateLocked();
      break;
    }
  }
  return database_->put(domain_, pairs);
}
