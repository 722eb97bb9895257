#pragma once

#include <map>
#include <optional>
#include <string>

// The pieces of the addresses the payment applications answer with,
// "SCHEME://HOST/PATH?QUERY": scheme and host in lower case, the query's fields decoded.
struct PaymentURL {
  std::string scheme;
  std::string host;
  std::string path;
  std::string query;  // as written

  // Nullopt without "SCHEME://".
  static std::optional<PaymentURL> parse(const std::string& url);
  // NAME=VALUE pairs of the query, percent-decoded; a pair that does not decode is left out.
  std::map<std::string, std::string> fields() const;
  // A text made safe for a query (every reserved character escaped).
  static std::string escape(const std::string& text);
};
