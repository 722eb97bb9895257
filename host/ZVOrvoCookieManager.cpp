/*
 * Turns the shared store's cookies for a URL into text, either as one header value or as
 * Set-Cookie lines. Both forms take their cookies from cookiesFor, which applies the URL and
 * character checks, so they accept and refuse the same cookies.
 */
#include "host/ZVOrvoCookieManager.h"

#include <algorithm>

#include "platform/foundation/NSHTTPCookieStorage.h"
#include "platform/foundation/URLParts.h"
#include "platform/objc/ClassBuilder.h"

// Only getCookieString can be reached by selector; getCookieLines is for C++ callers.
OBJC_IMPLEMENT(ZVOrvoCookieManager) {
  builder.method<&ZVOrvoCookieManager::getCookieString>("getCookieString:");
}

namespace {

bool isWeb(const std::string& url) {
  return url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0;
}

// A line break or NUL would end the header or line early, and a semicolon would start a new
// attribute.
bool safeInLine(const std::string& text) {
  return std::none_of(text.begin(), text.end(),
                      [](char c) { return c == '\r' || c == '\n' || c == '\0' || c == ';'; });
}

std::vector<Ref<NSHTTPCookie>> cookiesFor(const std::string& url) {
  if (!isWeb(url)) return {};
  std::vector<Ref<NSHTTPCookie>> cookies =
      NSHTTPCookieStorage::sharedHTTPCookieStorage()->cookiesForURL(url);
  for (const Ref<NSHTTPCookie>& cookie : cookies) {
    if (!safeInLine(cookie->name()) || !safeInLine(cookie->value()) ||
        !safeInLine(cookie->domain()) || !safeInLine(cookie->path())) {
      // One unfit cookie empties the whole answer; the others are not sent without it.
      return {};
    }
  }
  return cookies;
}

}  // namespace

Ref<ZVOrvoCookieManager> ZVOrvoCookieManager::sharedManager() {
  static const Ref<ZVOrvoCookieManager> manager = objc_new<ZVOrvoCookieManager>();
  return manager;
}

std::string ZVOrvoCookieManager::getCookieString(const std::string& url) const {
  std::string text;
  for (const Ref<NSHTTPCookie>& cookie : cookiesFor(url)) {
    if (!text.empty()) text += "; ";
    text += cookie->name() + "=" + cookie->value();
  }
  return text;
}

std::string ZVOrvoCookieManager::getCookieLines(const std::string& url) const {
  const std::optional<URLParts> parts = URLParts::parse(url);
  if (!parts) return {};
  // Such clients match the domain as a suffix of the URL's host with its port when the URL
  // names one.
  const long standardPort = parts->isSecure() ? 443 : 80;
  // A port equal to the scheme's standard one adds nothing, even if the URL spells it out; 8080
  // gives ":8080".
  const std::string port = parts->port == standardPort ? "" : ":" + std::to_string(parts->port);
  std::string lines;
  for (const Ref<NSHTTPCookie>& cookie : cookiesFor(url)) {
    std::string domain = cookie->domain();
    // The leading dot goes because the domain is matched as a plain suffix: ".a.b" on port 8080
    // becomes "a.b:8080".
    if (!domain.empty() && domain.front() == '.') domain.erase(0, 1);
    domain += port;
    // A cookie n=1 without a path gives "n=1; path=/; domain=a.b:8080".
    lines += cookie->name() + "=" + cookie->value() +
             "; path=" + (cookie->path().empty() ? "/" : cookie->path()) + "; domain=" + domain +
             "\n";
  }
  return lines;
}
