#pragma once

#include <optional>
#include <string>

// The pieces of an absolute URL that cookies and redirects are decided on.
struct URLParts {
  std::string scheme;  // lower case
  std::string host;    // lower case; an IPv6 address keeps its brackets
  long port = 0;       // the scheme's default when the URL names none
  std::string path;    // "/" when empty; no query or fragment

  // Nullopt for text that is not an absolute URL with a host.
  static std::optional<URLParts> parse(const std::string& url);
  // The scheme of any absolute URL (hostless ones too), lower case; empty when there is none.
  static std::string schemeOf(const std::string& url);
  // `reference` (absolute or relative) resolved against `base`; nullopt when unusable.
  static std::optional<std::string> resolve(const std::string& base, const std::string& reference);

  bool isSecure() const { return scheme == "https"; }
  bool isIPAddress() const;
  bool sameOrigin(const URLParts& other) const;
};
