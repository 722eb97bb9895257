/*
 * Keeps cookies in one list guarded by a mutex, answers which apply to a URL, and mirrors the
 * persistent ones to a JSON file. Public methods take the lock, directly or through one another,
 * and the helpers ending in Locked expect it to be held. Storing and removing track whether a
 * persistent cookie was touched, so changes to session cookies alone cause no write. Until a store
 * path is set, nothing is loaded or saved.
 */
#include "platform/foundation/NSHTTPCookieStorage.h"

#include <algorithm>
#include <cstdio>

#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/JSONReader.h"
#include "platform/foundation/RunLoopClock.h"
#include "platform/objc/ClassBuilder.h"

OBJC_IMPLEMENT(NSHTTPCookieStorage) {
  builder.classMethod<&NSHTTPCookieStorage::sharedHTTPCookieStorage>("sharedHTTPCookieStorage")
      .method<&NSHTTPCookieStorage::setCookie>("setCookie:")
      .method<&NSHTTPCookieStorage::deleteCookie>("deleteCookie:")
      .method<&NSHTTPCookieStorage::cookieHeaderForURL>("cookieHeaderForURL:");
}

namespace {

constexpr int kFileVersion = 1;

}  // namespace

Ref<NSHTTPCookieStorage> NSHTTPCookieStorage::sharedHTTPCookieStorage() {
  // Allocated once and deliberately not deleted, so code running during process exit can still use
  // it. The static's initialisation is thread-safe.
  static const auto* storage = new Ref<NSHTTPCookieStorage>(objc_new<NSHTTPCookieStorage>());
  return *storage;
}

void NSHTTPCookieStorage::setPersistentStorePath(const std::string& path) {
  std::lock_guard lock(mutex_);
  path_ = path;
  // Cookies already in memory stay and are merged with those in the file.
  loadLocked();
}

std::string NSHTTPCookieStorage::persistentStorePath() const {
  std::lock_guard lock(mutex_);
  return path_;
}

std::vector<Ref<NSHTTPCookie>> NSHTTPCookieStorage::cookies() {
  std::lock_guard lock(mutex_);
  dropExpiredLocked();
  // Returns a copy of the list, so the caller can walk it without the lock.
  return cookies_;
}

std::vector<Ref<NSHTTPCookie>> NSHTTPCookieStorage::cookiesForURL(const std::string& url) {
  std::vector<Ref<NSHTTPCookie>> found;
  const auto parts = URLParts::parse(url);
  if (!parts) return found;
  std::lock_guard lock(mutex_);
  dropExpiredLocked();
  std::copy_if(cookies_.begin(), cookies_.end(), std::back_inserter(found),
               [&](const Ref<NSHTTPCookie>& cookie) { return cookie->matches(*parts); });
  return found;
}

std::string NSHTTPCookieStorage::cookieHeaderForURL(const std::string& url) {
  std::vector<Ref<NSHTTPCookie>> found = cookiesForURL(url);
  // The longest path goes first: /docs/a before /docs before /. The stable sort keeps equal
  // lengths in list order.
  std::stable_sort(found.begin(), found.end(), [](const auto& a, const auto& b) {
    return a->path().size() > b->path().size();
  });
  std::string header;
  for (const Ref<NSHTTPCookie>& cookie : found) {
    if (!header.empty()) header += "; ";
    header += cookie->name() + "=" + cookie->value();
  }
  return header;
}

void NSHTTPCookieStorage::setCookie(const Ref<NSHTTPCookie>& cookie) {
  setCookies({cookie});
}

void NSHTTPCookieStorage::setCookies(const std::vector<Ref<NSHTTPCookie>>& cookies) {
  std::lock_guard lock(mutex_);
  bool persistentChanged = false;
  for (const Ref<NSHTTPCookie>& cookie : cookies) {
    if (cookie != nullptr) storeLocked(cookie, persistentChanged);
  }
  // One write covers the whole batch, however many cookies it changed.
  if (persistentChanged) saveLocked();
}

void NSHTTPCookieStorage::setCookiesFromHeaders(const std::vector<std::string>& setCookieValues,
                                                const std::string& url) {
  const auto parts = URLParts::parse(url);
  if (!parts) return;
  std::vector<Ref<NSHTTPCookie>> cookies;
  for (const std::string& value : setCookieValues) {
    if (auto cookie = NSHTTPCookie::cookieWithSetCookie(value, *parts)) cookies.push_back(cookie);
  }
  setCookies(cookies);
}

void NSHTTPCookieStorage::storeLocked(const Ref<NSHTTPCookie>& cookie, bool& persistentChanged) {
  auto existing = std::find_if(cookies_.begin(), cookies_.end(),
                               [&](const auto& stored) { return stored->sameIdentity(*cookie); });
  // An expired cookie acts as a deletion: it removes the stored one with the same identity and is
  // not added itself. The file needs rewriting only if the removed one was persistent.
  if (cookie->isExpired(RunLoopClock::wallNow())) {
    if (existing == cookies_.end()) return;
    persistentChanged = persistentChanged || !(*existing)->isSessionOnly();
    cookies_.erase(existing);
    return;
  }
  // Both sides count. If a session cookie replaces a persistent one and the file is not rewritten,
  // the old cookie returns at the next load. This must be worked out before the stored cookie is
  // overwritten.
  persistentChanged = persistentChanged || !cookie->isSessionOnly() ||
                      (existing != cookies_.end() && !(*existing)->isSessionOnly());
  // A replacement keeps its place in the list and the first cookie's creation time.
  if (existing == cookies_.end()) {
    cookies_.push_back(cookie);
  } else {
    *existing = cookie->withCreated((*existing)->fields().created);
  }
}

// Compares name, domain and path, so a cookie object with another value still deletes the stored
// one.
void NSHTTPCookieStorage::deleteCookie(const Ref<NSHTTPCookie>& cookie) {
  if (cookie == nullptr) return;
  std::lock_guard lock(mutex_);
  removeWhereLocked([&](const NSHTTPCookie& stored) { return stored.sameIdentity(*cookie); });
}

void NSHTTPCookieStorage::deleteCookiesForURL(const std::string& url) {
  const auto parts = URLParts::parse(url);
  if (!parts) return;
  std::lock_guard lock(mutex_);
  removeWhereLocked([&](const NSHTTPCookie& stored) { return stored.matches(*parts); });
}

void NSHTTPCookieStorage::deleteSessionCookies() {
  std::lock_guard lock(mutex_);
  removeWhereLocked([](const NSHTTPCookie& stored) { return stored.isSessionOnly(); });
}

void NSHTTPCookieStorage::deleteAllCookies() {
  std::lock_guard lock(mutex_);
  removeWhereLocked([](const NSHTTPCookie&) { return true; });
}

// The predicate runs under the lock and in the middle of an erase, so it must not call back into
// this storage.
void NSHTTPCookieStorage::removeWhereLocked(
    const std::function<bool(const NSHTTPCookie&)>& doomed) {
  bool persistentChanged = false;
  std::erase_if(cookies_, [&](const Ref<NSHTTPCookie>& cookie) {
    if (!doomed(*cookie)) return false;
    persistentChanged = persistentChanged || !cookie->isSessionOnly();
    return true;
  });
  if (persistentChanged) saveLocked();
}

// Expired cookies are only hidden from readers here; the file sheds them at its next write.
void NSHTTPCookieStorage::dropExpiredLocked() {
  const double now = RunLoopClock::wallNow();
  std::erase_if(cookies_,
                [now](const Ref<NSHTTPCookie>& cookie) { return cookie->isExpired(now); });
}

// With no path, no readable file or unusable JSON the list stays as it is. Otherwise a cookie in
// the file replaces one of the same identity in memory.
void NSHTTPCookieStorage::loadLocked() {
  if (path_.empty()) return;
  const auto bytes = AtomicFile::read(path_);
  if (!bytes) return;
  const auto json = JSONReader::parse(*bytes);
  const auto list = json.is_object() ? json.find("cookies") : json.end();
  if (!json.is_object() || list == json.end() || !list->is_array()) {
    std::fprintf(stderr, "NSHTTPCookieStorage: ignoring unreadable cookie file\n");
    return;
  }
  bool ignored = false;
  for (const auto& item : *list) {
    Ref<NSHTTPCookie> cookie = NSHTTPCookie::fromJSON(item);
    // Going through storeLocked keeps expired entries out and identities unique. The change flag
    // is discarded because loading does not write the file back.
    if (cookie != nullptr && !cookie->isSessionOnly()) storeLocked(cookie, ignored);
  }
}

void NSHTTPCookieStorage::saveLocked() const {
  if (path_.empty()) return;
  const double now = RunLoopClock::wallNow();
  nlohmann::ordered_json list = nlohmann::ordered_json::array();
  for (const Ref<NSHTTPCookie>& cookie : cookies_) {
    // Leaving expired cookies out here is how they finally disappear from the file.
    if (!cookie->isSessionOnly() && !cookie->isExpired(now)) list.push_back(cookie->toJSON());
  }
  const nlohmann::ordered_json file = {{"version", kFileVersion}, {"cookies", std::move(list)}};
  // dump() throws on invalid UTF-8, which is why toJSON puts such bytes in base64. After a failed
  // write the cookies remain in memory, and the next persistent change writes the full list again.
  if (!AtomicFile::write(path_, file.dump())) {
    std::fprintf(stderr, "NSHTTPCookieStorage: cannot write the cookie file\n");
  }
}
