#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "platform/foundation/NSHTTPCookie.h"
#include "platform/objc/NSObject.h"

// The process's one cookie store. Cookies keep the order in which they were first stored (a
// replacement takes its predecessor's place and creation time). Expiry is judged against the
// run loop clock's wall time. Safe from any thread.
//
// Persistence: once the host names a file, the cookies in it are loaded, and every change to
// the cookies that outlive the process rewrites it atomically; session cookies stay in memory.
class NSHTTPCookieStorage final : public NSObject {
  OBJC_CLASS(NSHTTPCookieStorage, NSObject);

  static Ref<NSHTTPCookieStorage> sharedHTTPCookieStorage();

  // Loads the file when it exists; an unreadable file is reported and left for the next write
  // to replace.
  void setPersistentStorePath(const std::string& path);
  std::string persistentStorePath() const;

  std::vector<Ref<NSHTTPCookie>> cookies();
  // The cookies to send to `url`, in store order; none for text that is not a URL.
  std::vector<Ref<NSHTTPCookie>> cookiesForURL(const std::string& url);
  // The Cookie request header for `url` (longer paths first, RFC 6265 section 5.4); empty
  // when no cookie applies.
  std::string cookieHeaderForURL(const std::string& url);

  // A cookie already expired deletes its namesake instead of being stored.
  void setCookie(const Ref<NSHTTPCookie>& cookie);
  void setCookies(const std::vector<Ref<NSHTTPCookie>>& cookies);
  // Each value of the Set-Cookie response headers received from `url`.
  void setCookiesFromHeaders(const std::vector<std::string>& setCookieValues,
                             const std::string& url);
  void deleteCookie(const Ref<NSHTTPCookie>& cookie);
  void deleteCookiesForURL(const std::string& url);
  void deleteSessionCookies();
  void deleteAllCookies();

 private:
  void storeLocked(const Ref<NSHTTPCookie>& cookie, bool& persistentChanged);
  void dropExpiredLocked();
  // Removes the matching cookies; rewrites the file when one of them was persistent.
  void removeWhereLocked(const std::function<bool(const NSHTTPCookie&)>& doomed);
  void loadLocked();
  void saveLocked() const;

  mutable std::mutex mutex_;
  std::vector<Ref<NSHTTPCookie>> cookies_;
  std::string path_;
};
