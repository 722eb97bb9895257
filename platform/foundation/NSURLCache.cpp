/*
 * Keeps response bodies in a map by URL beside a running byte total. Both change under one mutex,
 * so the total equals the summed body sizes whenever the lock is free. Entries stay until they are
 * replaced or removed; no size limit applies.
 */
#include "platform/foundation/NSURLCache.h"

#include "platform/objc/ClassBuilder.h"

OBJC_IMPLEMENT(NSURLCache) {}

Ref<NSURLCache> NSURLCache::sharedURLCache() {
  static const Ref<NSURLCache> shared = objc_new<NSURLCache>();
  return shared;
}

void NSURLCache::storeCachedResponse(const std::string& url, std::string body) {
  std::lock_guard guard(mutex_);
  auto [entry, added] = responses_.try_emplace(url);
  // Replacing a body first gives back the old size: 100 bytes replaced by 30 leave the total at
  // 30, not 130.
  if (!added) usage_ -= entry->second.size();
  // Counted before the move below, after which the size of `body` is unspecified.
  usage_ += body.size();
  entry->second = std::move(body);
}

std::optional<std::string> NSURLCache::cachedResponseForURL(const std::string& url) const {
  std::lock_guard guard(mutex_);
  auto found = responses_.find(url);
  if (found == responses_.end()) return std::nullopt;
  return found->second;
}

void NSURLCache::removeCachedResponseForURL(const std::string& url) {
  std::lock_guard guard(mutex_);
  auto found = responses_.find(url);
  if (found == responses_.end()) return;
  usage_ -= found->second.size();
  responses_.erase(found);
}

void NSURLCache::removeAllCachedResponses() {
  std::lock_guard guard(mutex_);
  responses_.clear();
  usage_ = 0;
}

std::size_t NSURLCache::currentMemoryUsage() const {
  std::lock_guard guard(mutex_);
  return usage_;
}
