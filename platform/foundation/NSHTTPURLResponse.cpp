/*
 * Turns a raw header list into a response head and answers questions about it. The factory
 * converts names and values to UTF-8 and merges repeated fields once, into an ordered JSON object
 * that the getters then only read. MIMEType and textEncodingName both fetch Content-Type through
 * valueForHTTPHeaderField and parse it on each call, so no derived value is cached.
 */
#include "platform/foundation/NSHTTPURLResponse.h"

#include <map>

#include "platform/foundation/ASCIIText.h"
#include "platform/objc/ClassBuilder.h"

OBJC_IMPLEMENT(NSHTTPURLResponse) {
  builder.method<&NSHTTPURLResponse::statusCode>("statusCode")
      .method<&NSHTTPURLResponse::expectedContentLength>("expectedContentLength")
      .method<&NSHTTPURLResponse::MIMEType>("MIMEType")
      .method<&NSHTTPURLResponse::textEncodingName>("textEncodingName")
      .method<&NSHTTPURLResponse::valueForHTTPHeaderField>("valueForHTTPHeaderField:")
      .classMethod<&NSHTTPURLResponse::localizedStringForStatusCode>(
          "localizedStringForStatusCode:");
}

namespace {

// Header values are bytes on the wire; JSON text must be UTF-8, so other bytes are read as
// Latin-1, as HTTP/1.1 historically defines them.
std::string asText(const std::string& bytes) {
  std::string text;
  text.reserve(bytes.size());
  // The loop variable must be unsigned: as a signed char, a byte above 0x7F would be negative and
  // pass for ASCII.
  for (unsigned char c : bytes) {
    if (c < 0x80) {
      text += static_cast<char>(c);
    } else {
      // Bytes 0x80 to 0xFF take two UTF-8 bytes: 0xE9 gives 0xC3 (0xC0 | 3) and 0xA9 (0x80 |
      // 0x29).
      text += static_cast<char>(0xC0 | (c >> 6));
      text += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return text;
}

std::string statusPhrase(long code) {
  static const std::map<long, std::string> kPhrases = {
      {100, "continue"},
      {101, "switching protocols"},
      {200, "ok"},
      {201, "created"},
      {202, "accepted"},
      {203, "non-authoritative information"},
      {204, "no content"},
      {205, "reset content"},
      {206, "partial content"},
      {300, "multiple choices"},
      {301, "moved permanently"},
      {302, "found"},
      {303, "see other"},
      {304, "not modified"},
      {305, "use proxy"},
      {307, "temporary redirect"},
      {308, "permanent redirect"},
      {400, "bad request"},
      {401, "unauthorized"},
      {402, "payment required"},
      {403, "forbidden"},
      {404, "not found"},
      {405, "method not allowed"},
      {406, "not acceptable"},
      {407, "proxy authentication required"},
      {408, "request timeout"},
      {409, "conflict"},
      {410, "gone"},
      {411, "length required"},
      {412, "precondition failed"},
      {413, "content too large"},
      {414, "uri too long"},
      {415, "unsupported media type"},
      {416, "range not satisfiable"},
      {417, "expectation failed"},
      {421, "misdirected request"},
      {422, "unprocessable content"},
      {426, "upgrade required"},
      {428, "precondition required"},
      {429, "too many requests"},
      {431, "request header fields too large"},
      {451, "unavailable for legal reasons"},
      {500, "internal server error"},
      {501, "not implemented"},
      {502, "bad gateway"},
      {503, "service unavailable"},
      {504, "gateway timeout"},
      {505, "http version not supported"},
      {511, "network authentication required"},
  };
  // The empty result for an unlisted code tells localizedStringForStatusCode to fall back to the
  // code's range.
  auto found = kPhrases.find(code);
  return found == kPhrases.end() ? "" : found->second;
}

}  // namespace

Ref<NSHTTPURLResponse> NSHTTPURLResponse::responseWithURL(std::string url, long statusCode,
                                                          const HeaderList& headers,
                                                          long long expectedLength) {
  auto response = objc_new<NSHTTPURLResponse>();
  response->url_ = std::move(url);
  response->statusCode_ = statusCode;
  // Folds every negative length into -1, so callers have one value to test for.
  response->expectedLength_ = expectedLength < 0 ? -1 : expectedLength;
  std::map<std::string, std::string> spelling;  // lower-case name -> first spelling
  for (const auto& [name, value] : headers) {
    const std::string key = asText(name);
    // emplace leaves an existing entry alone, so `first` keeps pointing at the earliest spelling.
    // "Set-Cookie: a" followed by "set-cookie: b" ends up as one field "Set-Cookie" with the value
    // "a, b".
    auto [first, fresh] = spelling.emplace(ASCIIText::lowercased(key), key);
    auto& slot = response->headers_[first->second];
    // A new slot holds JSON null, on which get<std::string>() would throw, so `fresh` has to
    // decide before the old value is read.
    slot = fresh ? asText(value) : slot.get<std::string>() + ", " + asText(value);
  }
  return response;
}

std::string NSHTTPURLResponse::localizedStringForStatusCode(long statusCode) {
  std::string phrase = statusPhrase(statusCode);
  // The exact phrase wins over the range: 404 gives "not found", while 418, which the table lacks,
  // gives "client error" and 600 gives "unknown".
  if (!phrase.empty()) return phrase;
  if (statusCode >= 100 && statusCode < 200) return "informational";
  if (statusCode >= 200 && statusCode < 300) return "success";
  if (statusCode >= 300 && statusCode < 400) return "redirected";
  if (statusCode >= 400 && statusCode < 500) return "client error";
  if (statusCode >= 500 && statusCode < 600) return "server error";
  return "unknown";
}

std::string NSHTTPURLResponse::valueForHTTPHeaderField(const std::string& name) const {
  const std::string wanted = ASCIIText::lowercased(name);
  // At most one key can match, because responseWithURL has already merged names that differ only
  // in case.
  for (const auto& [key, value] : headers_.items()) {
    if (ASCIIText::lowercased(key) == wanted) return value.get<std::string>();
  }
  return "";
}

std::string NSHTTPURLResponse::MIMEType() const {
  const std::string type = valueForHTTPHeaderField("Content-Type");
  // Without a ';' find returns npos and substr keeps the whole value. "Text/HTML; charset=utf-8"
  // gives "text/html", and an absent header gives an empty string.
  return ASCIIText::lowercased(ASCIIText::trimmed(type.substr(0, type.find(';'))));
}

std::string NSHTTPURLResponse::textEncodingName() const {
  const std::string type = valueForHTTPHeaderField("Content-Type");
  std::size_t at = type.find(';');
  // Each pass examines the piece between one ';' and the next. In `text/html; charset="UTF-8"` the
  // first ';' is at 9 and there is no second, so the piece runs to the end and UTF-8 is returned.
  while (at != std::string::npos) {
    const std::size_t next = type.find(';', at + 1);
    const std::string parameter =
        type.substr(at + 1, next == std::string::npos ? next : next - at - 1);
    const std::size_t equals = parameter.find('=');
    if (equals != std::string::npos &&
        ASCIIText::lowercased(ASCIIText::trimmed(parameter.substr(0, equals))) == "charset") {
      std::string value(ASCIIText::trimmed(parameter.substr(equals + 1)));
      // The size test keeps a lone quote from counting as both opening and closing mark, which
      // would make size() - 2 wrap.
      if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
        value = value.substr(1, value.size() - 2);
      }
      return value;
    }
    at = next;
  }
  return "";
}
