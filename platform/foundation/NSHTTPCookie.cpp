/*
 * Parses Set-Cookie text into cookies, decides which URLs a cookie applies to, and converts
 * cookies to and from JSON. A header is cut at its first semicolon into a name=value pair and
 * attributes; the attributes are gathered first and then checked against the URL the header came
 * from. The same domain test serves both for accepting a cookie and for matching it later. New
 * cookies are made by cookieWithFields, which checks nothing, so the parsing and JSON routes
 * validate before calling it.
 */
#include "platform/foundation/NSHTTPCookie.h"

#include <algorithm>
#include <cctype>

#include "platform/foundation/ASCIIText.h"
#include "platform/foundation/Base64.h"
#include "platform/foundation/HTTPCookieDate.h"
#include "platform/foundation/RunLoopClock.h"
#include "platform/foundation/UTF8.h"
#include "platform/objc/ClassBuilder.h"

OBJC_IMPLEMENT(NSHTTPCookie) {
  builder.method<&NSHTTPCookie::name>("name")
      .method<&NSHTTPCookie::value>("value")
      .method<&NSHTTPCookie::domain>("domain")
      .method<&NSHTTPCookie::path>("path")
      .method<&NSHTTPCookie::isSessionOnly>("isSessionOnly")
      .method<&NSHTTPCookie::isSecure>("isSecure")
      .method<&NSHTTPCookie::isHTTPOnly>("isHTTPOnly");
}

namespace {

// Browsers' limit; larger pairs are ignored rather than cut.
constexpr std::size_t kMaxNameValueBytes = 4096;

// A control character would let a stored cookie break the request header it is sent in.
bool hasControl(std::string_view text) {
  // The unsigned parameter matters: as a signed char, a UTF-8 byte such as 0xC3 would be negative
  // and count as a control character.
  return std::any_of(text.begin(), text.end(),
                     [](unsigned char c) { return (c < 0x20 && c != '\t') || c == 0x7F; });
}

bool domainMatches(const URLParts& url, const std::string& domain) {
  if (url.host == domain) return true;
  return !url.isIPAddress() && url.host.size() > domain.size() && url.host.ends_with(domain) &&
         url.host[url.host.size() - domain.size() - 1] == '.';
}

// A cookie path of /docs covers /docs and /docs/a but not /docsearch. One ending in a slash,
// /docs/, covers what lies below it but not /docs itself. Equal sizes are tested first, so the
// last index stays inside the request path.
bool pathMatches(const std::string& requestPath, const std::string& cookiePath) {
  if (!requestPath.starts_with(cookiePath)) return false;
  return requestPath.size() == cookiePath.size() || cookiePath.ends_with('/') ||
         requestPath[cookiePath.size()] == '/';
}

// Drops the last segment: /a/b/c gives /a/b, while /a gives / rather than an empty path.
std::string defaultPath(const std::string& uriPath) {
  if (!uriPath.starts_with('/')) return "/";
  const std::size_t last = uriPath.rfind('/');
  return last == 0 ? "/" : uriPath.substr(0, last);
}

// Accepts digits with an optional minus; "+5", "1.5" and a lone "-" give nothing. Summing in a
// double lets an absurdly long number grow very large instead of overflowing an integer.
std::optional<double> maxAgeOf(std::string_view text) {
  if (text.empty()) return std::nullopt;
  const bool negative = text.front() == '-';
  std::string_view digits = negative ? text.substr(1) : text;
  if (digits.empty() ||
      !std::all_of(digits.begin(), digits.end(), [](unsigned char c) { return std::isdigit(c); })) {
    return std::nullopt;
  }
  double seconds = 0;
  for (char c : digits) seconds = seconds * 10 + (c - '0');
  return negative ? -seconds : seconds;
}

std::string sameSiteOf(std::string_view text) {
  const std::string word = ASCIIText::lowercased(text);
  if (word == "strict") return "Strict";
  if (word == "lax") return "Lax";
  if (word == "none") return "None";
  return "";
}

// What the header asked for, before it is checked against the URL. An empty optional means the
// attribute was absent or unusable.
struct Attributes {
  std::optional<double> expires;
  std::optional<double> maxAge;
  std::optional<std::string> domain;
  std::optional<std::string> path;
  bool secure = false;
  bool httpOnly = false;
  std::string sameSite;
};

// A repeated attribute normally replaces the earlier one. A malformed Expires, Max-Age or empty
// Domain leaves the earlier value standing, but a Path without a leading slash clears it so that
// the default path applies, and an unknown SameSite resets it to empty. Unknown names are ignored.
void applyAttribute(Attributes& attributes, std::string_view name, std::string_view value) {
  const std::string key = ASCIIText::lowercased(name);
  if (key == "expires") {
    if (auto date = HTTPCookieDate::parse(value)) attributes.expires = date;
  } else if (key == "max-age") {
    if (auto age = maxAgeOf(value)) attributes.maxAge = age;
  } else if (key == "domain") {
    std::string domain = ASCIIText::lowercased(value);
    if (domain.starts_with('.')) domain.erase(0, 1);
    if (!domain.empty()) attributes.domain = domain;
  } else if (key == "path") {
    attributes.path = value.starts_with('/') ? std::optional<std::string>(value) : std::nullopt;
  } else if (key == "secure") {
    attributes.secure = true;
  } else if (key == "httponly") {
    attributes.httpOnly = true;
  } else if (key == "samesite") {
    attributes.sameSite = sameSiteOf(value);
  }
}

Attributes attributesOf(std::string_view text) {
  Attributes attributes;
  while (!text.empty()) {
    const std::size_t end = std::min(text.find(';'), text.size());
    const std::string_view item = text.substr(0, end);
    // The last item has no semicolon after it, and remove_prefix beyond the end is undefined,
    // hence the clamp.
    text.remove_prefix(std::min(end + 1, text.size()));
    const std::size_t equals = item.find('=');
    // Without an equals sign the whole item is the name, so "Secure" arrives with an empty value.
    const std::string_view name = ASCIIText::trimmed(item.substr(0, equals));
    const std::string_view value = equals == std::string_view::npos
                                       ? std::string_view()
                                       : ASCIIText::trimmed(item.substr(equals + 1));
    applyAttribute(attributes, name, value);
  }
  return attributes;
}

// Without a public-suffix list, a single-label domain ("com") is taken as one.
bool placeDomain(NSHTTPCookie::Fields& fields, const Attributes& attributes, const URLParts& url) {
  // hostOnly keeps its default of true here, so the cookie goes back to this exact host only.
  if (!attributes.domain) {
    fields.domain = url.host;
    return true;
  }
  const std::string& domain = *attributes.domain;
  // From example.com, Domain=com is refused. From localhost, Domain=localhost is accepted but
  // stays host-only, so it cannot reach any subdomain.
  if (domain.find('.') == std::string::npos && !url.isIPAddress()) {
    if (domain != url.host) return false;
    fields.domain = url.host;
    return true;
  }
  if (!domainMatches(url, domain)) return false;
  fields.domain = domain;
  // Subdomains now match as well: Domain=example.com set by a.example.com also covers
  // b.example.com.
  fields.hostOnly = false;
  return true;
}

// JSON text holds only UTF-8; other bytes are kept in base64 under a second key.
void putBytes(nlohmann::ordered_json& json, const std::string& key, const std::string& bytes) {
  if (UTF8::isValid(bytes)) {
    json[key] = bytes;
  } else {
    json[key + "Base64"] = Base64::encode(bytes);
  }
}

// The plain key wins over the base64 one. A missing, mistyped or undecodable entry gives an empty
// string, which fromJSON refuses for name, domain and path but accepts for a value.
std::string bytesOf(const nlohmann::ordered_json& json, const std::string& key) {
  auto plain = json.find(key);
  if (plain != json.end() && plain->is_string()) return plain->get<std::string>();
  auto encoded = json.find(key + "Base64");
  if (encoded == json.end() || !encoded->is_string()) return "";
  return Base64::decode(encoded->get<std::string>()).value_or("");
}

}  // namespace

Ref<NSHTTPCookie> NSHTTPCookie::cookieWithFields(Fields fields) {
  auto cookie = objc_new<NSHTTPCookie>();
  cookie->fields_ = std::move(fields);
  return cookie;
}

Ref<NSHTTPCookie> NSHTTPCookie::cookieWithSetCookie(const std::string& header,
                                                    const URLParts& url) {
  const std::string_view text(header);
  const std::size_t semicolon = std::min(text.find(';'), text.size());
  const std::string_view pair = text.substr(0, semicolon);
  const std::size_t equals = pair.find('=');
  // A pair needs an equals sign, and the first one splits it: "a=b=c" is name "a" with value
  // "b=c".
  if (equals == std::string_view::npos) return nullptr;
  Fields fields;
  fields.name = ASCIIText::trimmed(pair.substr(0, equals));
  fields.value = ASCIIText::trimmed(pair.substr(equals + 1));
  if (fields.name.empty() || hasControl(fields.name) || hasControl(fields.value) ||
      fields.name.size() + fields.value.size() > kMaxNameValueBytes) {
    return nullptr;
  }
  const Attributes attributes = attributesOf(text.substr(std::min(semicolon + 1, text.size())));
  if (!placeDomain(fields, attributes, url)) return nullptr;
  const double now = RunLoopClock::wallNow();
  // Max-Age beats Expires whatever their order in the header. Zero or less becomes expiry 0, which
  // is long past, so storing the cookie removes its predecessor; 60 becomes a minute from now.
  // With neither attribute the expiry stays empty and the cookie lasts for the session.
  if (attributes.maxAge) {
    fields.expires = *attributes.maxAge <= 0 ? 0 : now + *attributes.maxAge;
  } else {
    fields.expires = attributes.expires;
  }
  fields.path = attributes.path.value_or(defaultPath(url.path));
  fields.secure = attributes.secure;
  fields.httpOnly = attributes.httpOnly;
  fields.sameSite = attributes.sameSite;
  fields.created = now;
  return cookieWithFields(std::move(fields));
}

std::vector<Ref<NSHTTPCookie>> NSHTTPCookie::cookiesWithSetCookieList(const std::string& header,
                                                                      const std::string& url) {
  std::vector<Ref<NSHTTPCookie>> cookies;
  const auto parts = URLParts::parse(url);
  if (!parts) return cookies;
  // A comma starts a new cookie only when a name=value follows it; the comma inside an
  // Expires date ("Wed, 09 Jun 2021") is followed by none.
  std::size_t start = 0;
  // Runs one step past the last character so that the final cookie is handled like those before a
  // comma.
  for (std::size_t i = 0; i <= header.size(); ++i) {
    if (i < header.size() && header[i] != ',') continue;
    if (i < header.size()) {
      // The look ahead ends at the next ';' or ','. In "a=1, b=2; Path=/" it sees " b=2" and
      // splits, whereas after "Wed," it sees " 09 Jun 2021" and some time of day, and goes on.
      const std::size_t next = header.find_first_of(";,", i + 1);
      const std::string_view ahead =
          std::string_view(header).substr(i + 1, next == std::string::npos ? next : next - i - 1);
      if (ahead.find('=') == std::string_view::npos) continue;
    }
    // A rejected cookie is left out without stopping the rest, since the start moves on either
    // way.
    if (auto cookie = cookieWithSetCookie(header.substr(start, i - start), *parts)) {
      cookies.push_back(std::move(cookie));
    }
    start = i + 1;
  }
  return cookies;
}

std::string NSHTTPCookie::domain() const {
  return fields_.hostOnly ? fields_.domain : "." + fields_.domain;
}

bool NSHTTPCookie::sameIdentity(const NSHTTPCookie& other) const {
  return fields_.name == other.fields_.name && fields_.domain == other.fields_.domain &&
         fields_.path == other.fields_.path;
}

// Expiry, HttpOnly and SameSite play no part here; a caller that depends on them must check them
// itself.
bool NSHTTPCookie::matches(const URLParts& url) const {
  const bool hostMatches =
      fields_.hostOnly ? url.host == fields_.domain : domainMatches(url, fields_.domain);
  return hostMatches && pathMatches(url.path, fields_.path) && (!fields_.secure || url.isSecure());
}

Ref<NSHTTPCookie> NSHTTPCookie::withCreated(double created) const {
  // Works on a copy, because other threads may hold this cookie and read its fields.
  Fields fields = fields_;
  fields.created = created;
  return cookieWithFields(std::move(fields));
}

nlohmann::ordered_json NSHTTPCookie::toJSON() const {
  nlohmann::ordered_json json = nlohmann::ordered_json::object();
  putBytes(json, "name", fields_.name);
  putBytes(json, "value", fields_.value);
  putBytes(json, "domain", fields_.domain);
  putBytes(json, "path", fields_.path);
  json["hostOnly"] = fields_.hostOnly;
  json["secure"] = fields_.secure;
  json["httpOnly"] = fields_.httpOnly;
  json["sameSite"] = fields_.sameSite;
  json["created"] = fields_.created;
  // A missing key stands for a session cookie, and fromJSON reads it back that way.
  if (fields_.expires) json["expires"] = *fields_.expires;
  return json;
}

// Entries of the wrong type count as missing, so a damaged item gives defaults or null rather than
// an exception from get.
Ref<NSHTTPCookie> NSHTTPCookie::fromJSON(const nlohmann::ordered_json& json) {
  if (!json.is_object()) return nullptr;
  const auto text = [&](const char* key) {
    auto found = json.find(key);
    return found != json.end() && found->is_string() ? found->get<std::string>() : std::string();
  };
  const auto flag = [&](const char* key) {
    auto found = json.find(key);
    return found != json.end() && found->is_boolean() && found->get<bool>();
  };
  const auto number = [&](const char* key) -> std::optional<double> {
    auto found = json.find(key);
    if (found == json.end() || !found->is_number()) return std::nullopt;
    return found->get<double>();
  };
  // Values are matched by position, so this list must follow the declaration order of Fields;
  // reordering the struct means reordering it here.
  Fields fields{bytesOf(json, "name"),   bytesOf(json, "value"),
                bytesOf(json, "domain"), flag("hostOnly"),
                bytesOf(json, "path"),   number("expires"),
                flag("secure"),          flag("httpOnly"),
                text("sameSite"),        number("created").value_or(0)};
  // A missing path arrives as an empty string and fails the slash test, so the struct's default
  // "/" does not apply to loaded cookies.
  if (fields.name.empty() || fields.domain.empty() || !fields.path.starts_with('/') ||
      hasControl(fields.name) || hasControl(fields.value)) {
    return nullptr;
  }
  return cookieWithFields(std::move(fields));
}

std::string NSHTTPCookie::description() const {
  return "<NSHTTPCookie " + fields_.name + "=" + fields_.value + "; domain=" + domain() +
         "; path=" + fields_.path + ">";
}
