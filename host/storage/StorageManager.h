#pragma once

#include <map>
#include <mutex>
#include <string>

#include "host/storage/MVRStorage.h"
#include "platform/objc/NSObject.h"

// Hands out one store per domain for the life of the manager, so every caller of a domain
// shares its key cache. A domain that is not text (absent) has no store. Thread-safe.
class StorageManager : public NSObject {
  OBJC_CLASS(StorageManager, NSObject);

  static Ref<StorageManager> defaultManager();

  // The domain's store, created closed (no root folder yet) on first request.
  Ref<MVRStorage> storageWithDomain(const std::string& domain);
  // The same store, remembered as the running application's one.
  Ref<MVRStorage> activeStorageWithDomain(const std::string& domain);
  Ref<MVRStorage> activeStorage() const;
  // False when the domain has no store or its log cannot be folded in.
  bool serializeStorageWithDomain(const std::string& domain);

 private:
  mutable std::mutex mutex_;
  std::map<std::string, Ref<MVRStorage>> storages_;
  Ref<MVRStorage> active_;
};
