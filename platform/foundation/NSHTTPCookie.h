#pragma once

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/foundation/URLParts.h"
#include "platform/objc/NSObject.h"

// One cookie, immutable once made, so the store can hand the same object to any thread.
class NSHTTPCookie final : public NSObject {
  OBJC_CLASS(NSHTTPCookie, NSObject);

  struct Fields {
    std::string name;
    std::string value;
    std::string domain;  // lower case, no leading dot
    bool hostOnly = true;
    std::string path = "/";
    std::optional<double> expires;  // seconds since 1970; none for a session cookie
    bool secure = false;
    bool httpOnly = false;
    std::string sameSite;  // "Strict", "Lax", "None" or empty
    double created = 0;    // seconds since 1970
  };

  static Ref<NSHTTPCookie> cookieWithFields(Fields fields);
  // One Set-Cookie header value received from `url` (RFC 6265, section 5.2); null when the
  // cookie must be ignored. An expiry in the past is kept: storing it deletes the cookie.
  static Ref<NSHTTPCookie> cookieWithSetCookie(const std::string& header, const URLParts& url);
  // Every cookie of a header value that may join several Set-Cookie values with commas.
  static std::vector<Ref<NSHTTPCookie>> cookiesWithSetCookieList(const std::string& header,
                                                                 const std::string& url);

  const std::string& name() const { return fields_.name; }
  const std::string& value() const { return fields_.value; }
  // A domain cookie answers its domain with a leading dot, a host-only one the bare host.
  std::string domain() const;
  const std::string& path() const { return fields_.path; }
  std::optional<double> expiresDate() const { return fields_.expires; }
  bool isSessionOnly() const { return !fields_.expires.has_value(); }
  bool isSecure() const { return fields_.secure; }
  bool isHTTPOnly() const { return fields_.httpOnly; }
  const std::string& sameSitePolicy() const { return fields_.sameSite; }
  const Fields& fields() const { return fields_; }

  bool isExpired(double now) const { return fields_.expires && *fields_.expires <= now; }
  // Same name, domain and path: a newer one replaces the older.
  bool sameIdentity(const NSHTTPCookie& other) const;
  bool matches(const URLParts& url) const;
  Ref<NSHTTPCookie> withCreated(double created) const;

  nlohmann::ordered_json toJSON() const;
  static Ref<NSHTTPCookie> fromJSON(const nlohmann::ordered_json& json);
  std::string description() const override;

 private:
  Fields fields_;
};
