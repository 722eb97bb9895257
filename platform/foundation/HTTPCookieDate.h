#pragma once

#include <optional>
#include <string_view>

// The forgiving date reading that cookies use for Expires (RFC 6265, section 5.1.1): tokens in
// any order, two-digit years, extra text after each field.
class HTTPCookieDate {
 public:
  // Seconds since 1970 (UTC), or nullopt when the text holds no valid date.
  static std::optional<double> parse(std::string_view text);
};
