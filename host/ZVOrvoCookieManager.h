#pragma once

#include <string>

#include "platform/objc/NSObject.h"

// The host's cookies for native requests, read from the shared cookie store.
class ZVOrvoCookieManager : public NSObject {
  OBJC_CLASS(ZVOrvoCookieManager, NSObject);

  static Ref<ZVOrvoCookieManager> sharedManager();

  // "name=value; name2=value2" for the cookies the store would send to `url`; empty when
  // there are none, when the URL is not http(s), or when a cookie could split a header line.
  std::string getCookieString(const std::string& url) const;
  // The same cookies as lines in Set-Cookie form, each bound to its domain and path, for
  // clients that match cookies per request themselves (a redirect to another host then
  // carries none). Empty in the same cases.
  std::string getCookieLines(const std::string& url) const;
};
