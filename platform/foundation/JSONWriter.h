// Compact JSON text of a value, appended straight to a caller's string: the answers on the page
// road are built this way instead of through an intermediate value and a serialiser per call.
// The text is byte for byte what `dump(-1, ' ', false, error_handler_t::replace)` gives
// (invalid UTF-8 in a text becomes U+FFFD rather than failing the whole answer).
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

class JSONWriter {
 public:
  using Json = nlohmann::ordered_json;

  static void append(std::string& out, const Json& value);
  // A text as a JSON string, quotes included.
  static void appendString(std::string& out, std::string_view text);
  static void appendInteger(std::string& out, long long value);
  static void appendDouble(std::string& out, double value);

  static std::string write(const Json& value);
};
