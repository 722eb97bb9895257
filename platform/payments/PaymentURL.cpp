/*
 * Splits payment URLs into their parts, decodes query fields and escapes values for a query.
 * Parsing keeps the query encoded, so separators inside values survive until `fields` has split
 * the pairs.
 */
#include "platform/payments/PaymentURL.h"

#include "platform/foundation/ASCIIText.h"
#include "platform/foundation/NSCharacterSet.h"
#include "platform/foundation/PercentEncoding.h"

std::optional<PaymentURL> PaymentURL::parse(const std::string& url) {
  const std::size_t separator = url.find("://");
  if (separator == std::string::npos || separator == 0) return std::nullopt;
  PaymentURL parts;
  parts.scheme = ASCIIText::lowercased(url.substr(0, separator));
  const std::string rest = url.substr(separator + 3);
  const std::size_t question = rest.find('?');
  const std::string beforeQuery = rest.substr(0, question);
  if (question != std::string::npos) parts.query = rest.substr(question + 1);
  const std::size_t slash = beforeQuery.find('/');
  parts.host = ASCIIText::lowercased(beforeQuery.substr(0, slash));
  if (slash != std::string::npos) parts.path = beforeQuery.substr(slash);
  return parts;
}

// Only the first '=' splits a pair, so "a=b=c" gives "b=c" for "a". Empty names are dropped, and
// the last of duplicate names wins.
std::map<std::string, std::string> PaymentURL::fields() const {
  std::map<std::string, std::string> decoded;
  std::size_t start = 0;
  while (start <= query.size()) {
    std::size_t end = query.find('&', start);
    if (end == std::string::npos) end = query.size();
    const std::string pair = query.substr(start, end - start);
    const std::size_t equals = pair.find('=');
    auto name = PercentEncoding::decode(pair.substr(0, equals));
    auto value =
        PercentEncoding::decode(equals == std::string::npos ? "" : pair.substr(equals + 1));
    if (name && value && !name->empty()) decoded[*name] = *value;
    start = end + 1;
  }
  return decoded;
}

std::string PaymentURL::escape(const std::string& text) {
  return PercentEncoding::encode(text, NSCharacterSet::alphanumericCharacterSet());
}
