/*
 * Decides whether a request may be sent, returning the first reason against it as an
 * NSURLErrorDomain code with a text. KJNetConnection::start asks before it queues a transfer, so
 * the network thread gets requests that passed.
 */
#include "host/net/KJNetRequest.h"

#include <algorithm>
#include <cctype>
#include <string_view>

#include "platform/foundation/CurlLibrary.h"
#include "platform/foundation/URLParts.h"

namespace {

// NSURLErrorDomain codes; a malformed request counts as a bad address.
constexpr long kBadURL = -1000;
constexpr long kBadRequest = -1000;
constexpr long kUnsupportedURL = -1002;
constexpr long kUnknown = -1;

bool isToken(std::string_view text) {
  static constexpr std::string_view kSymbols = "!#$%&'*+-.^_`|~";
  return !text.empty() && std::all_of(text.begin(), text.end(), [](unsigned char c) {
    return std::isalnum(c) || kSymbols.find(static_cast<char>(c)) != std::string_view::npos;
  });
}

bool breaksLines(std::string_view text) {
  // The length 3 is given explicitly: built from the bare literal, the view would end before the
  // NUL and miss it.
  return text.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

}  // namespace

std::optional<KJNetRequest::Refusal> KJNetRequest::refusal() const {
  // libcurl loads on the first request; without it no request can be sent.
  std::string missing;
  if (CurlLibrary::load(&missing) == nullptr) return Refusal{kUnknown, missing};
  if (!isToken(method))
    return Refusal{kBadRequest, "the request method is not a valid HTTP method"};
  for (const auto& [name, value] : headers) {
    if (!isToken(name) || breaksLines(value)) {
      return Refusal{kBadRequest, "a request header field is not valid"};
    }
  }
  // A scheme such as "ftp" gives kUnsupportedURL; an address with no scheme is left to the parse
  // below, which reports kBadURL.
  const std::string scheme = URLParts::schemeOf(url);
  if (!scheme.empty() && scheme != "http" && scheme != "https") {
    return Refusal{kUnsupportedURL, "only http and https addresses are supported"};
  }
  if (!URLParts::parse(url)) return Refusal{kBadURL, "the address is not a valid URL"};
  return std::nullopt;
}
