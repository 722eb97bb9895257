/*
 * Keeps one store per domain in a map and offers it to C++ callers and, through the registered
 * selectors, to Objective-C callers. The selector entries turn the domain argument into text and
 * forward to the methods, which share the map and the active store under mutex_.
 */
#include "host/storage/StorageManager.h"

#include "platform/objc/ClassBuilder.h"
#include "platform/objc/NSString.h"

namespace {

const NSString* domainArgument(id domain) {
  // The cast gives null for a null argument and for an object of another class; the entries then
  // answer null or false.
  return dynamic_cast<const NSString*>(domain);
}

Ref<MVRStorage> storageEntry(StorageManager* self, id domain) {
  const NSString* text = domainArgument(domain);
  return text == nullptr ? nullptr : self->storageWithDomain(text->UTF8String());
}

Ref<MVRStorage> activeStorageEntry(StorageManager* self, id domain) {
  const NSString* text = domainArgument(domain);
  return text == nullptr ? nullptr : self->activeStorageWithDomain(text->UTF8String());
}

bool serializeEntry(StorageManager* self, id domain) {
  const NSString* text = domainArgument(domain);
  return text != nullptr && self->serializeStorageWithDomain(text->UTF8String());
}

}  // namespace

OBJC_IMPLEMENT(StorageManager) {
  builder.classMethod<&StorageManager::defaultManager>("defaultManager");
  builder.function<&storageEntry>("storageWithDomain:");
  builder.function<&activeStorageEntry>("activeStorageWithDomain:");
  builder.function<&serializeEntry>("serializeStorageWithDomain:");
}

Ref<StorageManager> StorageManager::defaultManager() {
  static const Ref<StorageManager> manager = objc_new<StorageManager>();
  return manager;
}

Ref<MVRStorage> StorageManager::storageWithDomain(const std::string& domain) {
  std::lock_guard lock(mutex_);
  // Looking up and filling the slot under one lock gives two simultaneous first requests the same
  // store.
  Ref<MVRStorage>& storage = storages_[domain];
  if (!storage) storage = MVRStorage::make(domain);
  return storage;
}

Ref<MVRStorage> StorageManager::activeStorageWithDomain(const std::string& domain) {
  // Called before locking, since it takes the same non-recursive mutex.
  Ref<MVRStorage> storage = storageWithDomain(domain);
  std::lock_guard lock(mutex_);
  active_ = storage;
  return storage;
}

Ref<MVRStorage> StorageManager::activeStorage() const {
  std::lock_guard lock(mutex_);
  return active_;
}

bool StorageManager::serializeStorageWithDomain(const std::string& domain) {
  Ref<MVRStorage> storage;
  {
    std::lock_guard lock(mutex_);
    // find does not create a store for an unknown domain. The lock is released before serialize,
    // so its disk work does not hold up other domains.
    auto found = storages_.find(domain);
    if (found != storages_.end()) storage = found->second;
  }
  return storage && storage->serialize();
}
