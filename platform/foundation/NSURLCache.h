#pragma once

#include <cstddef>
#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "platform/objc/NSObject.h"

// The process's response cache: response bodies kept in memory by request URL. Safe from
// any thread.
class NSURLCache final : public NSObject {
  OBJC_CLASS(NSURLCache, NSObject);

  static Ref<NSURLCache> sharedURLCache();

  void storeCachedResponse(const std::string& url, std::string body);
  std::optional<std::string> cachedResponseForURL(const std::string& url) const;
  void removeCachedResponseForURL(const std::string& url);
  void removeAllCachedResponses();
  // Bytes of the bodies held.
  std::size_t currentMemoryUsage() const;

 private:
  mutable std::mutex mutex_;
  std::map<std::string, std::string> responses_;
  std::size_t usage_ = 0;
};
