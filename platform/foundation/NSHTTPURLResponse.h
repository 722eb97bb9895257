#pragma once

#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/objc/NSObject.h"

// The head of an HTTP response: status, header fields, and what they say about the body.
class NSHTTPURLResponse final : public NSObject {
  OBJC_CLASS(NSHTTPURLResponse, NSObject);

  using HeaderList = std::vector<std::pair<std::string, std::string>>;

  // Fields that repeat (names compared without case) are joined with ", " under the first
  // spelling; `expectedLength` is -1 when the response announces none.
  static Ref<NSHTTPURLResponse> responseWithURL(std::string url, long statusCode,
                                                const HeaderList& headers,
                                                long long expectedLength);
  // The reason phrase for a status code in lower case; "server error" / "client error" style
  // words for codes without a standard phrase.
  static std::string localizedStringForStatusCode(long statusCode);

  const std::string& URL() const { return url_; }
  long statusCode() const { return statusCode_; }
  const nlohmann::ordered_json& allHeaderFields() const { return headers_; }
  // A header's value by name without regard to case; empty when absent.
  std::string valueForHTTPHeaderField(const std::string& name) const;
  long long expectedContentLength() const { return expectedLength_; }
  // From Content-Type: the media type in lower case, and the charset parameter as sent.
  std::string MIMEType() const;
  std::string textEncodingName() const;

 private:
  std::string url_;
  long statusCode_ = 0;
  nlohmann::ordered_json headers_ = nlohmann::ordered_json::object();
  long long expectedLength_ = -1;
};
