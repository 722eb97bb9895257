/*
 * Splits, compares and resolves URLs by handing the text to libcurl's URL API through a table of
 * functions loaded at run time. A text gets a handle only when the library loads, the text holds
 * no NUL byte and curl accepts it. The pieces are then copied out one by one, and the handle is
 * freed at the end of the calling method. Failures come back as nullopt or an empty string, not as
 * exceptions.
 */
#include "platform/foundation/URLParts.h"

#include <algorithm>
#include <cctype>
#include <memory>

#include "platform/foundation/ASCIIText.h"
#include "platform/foundation/CurlLibrary.h"

namespace {

struct URLHandleDeleter {
  void operator()(CURLU* handle) const { CurlLibrary::api().curl_url_cleanup(handle); }
};
using URLHandle = std::unique_ptr<CURLU, URLHandleDeleter>;

// curl allocates the text it hands out, so it is copied first and then given back with curl_free.
// An absent piece and a failed read both answer nullopt.
std::optional<std::string> part(CURLU* handle, CURLUPart which, unsigned flags = 0) {
  char* text = nullptr;
  if (CurlLibrary::api().curl_url_get(handle, which, &text, flags) != CURLUE_OK ||
      text == nullptr) {
    return std::nullopt;
  }
  std::string result(text);
  CurlLibrary::api().curl_free(text);
  return result;
}

// Schemes curl does not know are still parsed, so that a redirect to one can be recognised.
constexpr unsigned kParseFlags = CURLU_NON_SUPPORT_SCHEME;

// A NUL byte would end the text curl sees early: such a URL is refused, not cut.
bool setURL(CURLU* handle, const std::string& url) {
  return url.find('\0') == std::string::npos &&
         CurlLibrary::api().curl_url_set(handle, CURLUPART_URL, url.c_str(), kParseFlags) ==
             CURLUE_OK;
}

// Parsing is libcurl's: without the library no URL parses.
URLHandle parsed(const std::string& url) {
  if (CurlLibrary::load() == nullptr) return nullptr;
  URLHandle handle(CurlLibrary::api().curl_url());
  if (!handle || !setURL(handle.get(), url)) return nullptr;
  return handle;
}

}  // namespace

std::optional<URLParts> URLParts::parse(const std::string& url) {
  URLHandle handle = parsed(url);
  if (!handle) return std::nullopt;
  auto scheme = part(handle.get(), CURLUPART_SCHEME);
  auto host = part(handle.get(), CURLUPART_HOST);
  if (!scheme || !host || host->empty()) return std::nullopt;
  URLParts parts;
  parts.scheme = ASCIIText::lowercased(*scheme);
  parts.host = ASCIIText::lowercased(*host);
  // The flag makes curl supply the scheme's port: https without a port gives 443. A scheme with no
  // known default ends up as 0.
  const auto port = part(handle.get(), CURLUPART_PORT, CURLU_DEFAULT_PORT);
  parts.port = port ? std::strtol(port->c_str(), nullptr, 10) : 0;
  const auto path = part(handle.get(), CURLUPART_PATH);
  parts.path = path && !path->empty() ? *path : std::string(1, '/');
  return parts;
}

std::string URLParts::schemeOf(const std::string& url) {
  URLHandle handle = parsed(url);
  if (!handle) return "";
  return ASCIIText::lowercased(part(handle.get(), CURLUPART_SCHEME).value_or(""));
}

std::optional<std::string> URLParts::resolve(const std::string& base,
                                             const std::string& reference) {
  URLHandle handle = parsed(base);
  // Setting a URL on a handle that already holds one resolves it against that one: path /a/b with
  // reference c gives /a/c.
  if (!handle || !setURL(handle.get(), reference)) return std::nullopt;
  return part(handle.get(), CURLUPART_URL);
}

bool URLParts::isIPAddress() const {
  if (host.starts_with('[')) return true;
  return !host.empty() && std::all_of(host.begin(), host.end(),
                                      [](unsigned char c) { return std::isdigit(c) || c == '.'; });
}

bool URLParts::sameOrigin(const URLParts& other) const {
  return scheme == other.scheme && host == other.host && port == other.port;
}
