/*
 * Appends a value's JSON text to a caller's string, walking objects and arrays by recursion and
 * adding no whitespace. Strings are checked for valid UTF-8 first: valid ones take the escaping
 * routine here, others go through the library's own dump. The routines only add to the end of the
 * string, so one buffer serves the whole tree.
 */
#include "platform/foundation/JSONWriter.h"

#include <charconv>
#include <cmath>

#include "platform/foundation/UTF8.h"

namespace {

// The escapes of the reference serialiser: short forms where JSON has them, \u00xx (lower-case
// hex) for the other control characters; everything else, UTF-8 included, is copied.
void appendEscaped(std::string& out, std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  // Start of the run not yet copied. Characters that need no escape are appended in one piece when
  // an escape or the end comes: for a, newline, b the loop copies a and writes the escape, and the
  // last append copies b.
  std::size_t plain = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c >= 0x20 && c != '"' && c != '\\') continue;
    out.append(text.data() + plain, i - plain);
    plain = i + 1;
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\b':
        out += "\\b";
        break;
      case '\f':
        out += "\\f";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        out += "\\u00";
        // Only control characters below 0x20 get this far, so two hex digits are enough: 0x1F
        // gives 1 and f.
        out += kHex[c >> 4];
        out += kHex[c & 0xF];
    }
  }
  out.append(text.data() + plain, text.size() - plain);
}

void appendUnsigned(std::string& out, unsigned long long value) {
  // The largest 64-bit value has 20 digits, so the conversion cannot run out of room and its error
  // code needs no check.
  char buffer[24];
  const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
  out.append(buffer, end);
}

}  // namespace

void JSONWriter::appendString(std::string& out, std::string_view text) {
  if (!UTF8::isValid(text)) {
    // Rare: the reference serialiser's replacement rules decide where U+FFFD goes.
    out += Json(std::string(text)).dump(-1, ' ', false, Json::error_handler_t::replace);
    return;
  }
  out += '"';
  appendEscaped(out, text);
  out += '"';
}

void JSONWriter::appendInteger(std::string& out, long long value) {
  char buffer[24];
  const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
  out.append(buffer, end);
}

void JSONWriter::appendDouble(std::string& out, double value) {
  // JSON has no spelling for NaN or infinity, and the library's to_chars below requires a finite
  // value.
  if (!std::isfinite(value)) {
    out += "null";
    return;
  }
  // The reference serialiser's shortest round-trip form ("1.0", "1e+21"), so answers match it.
  char buffer[64];
  char* end = nlohmann::detail::to_chars(buffer, buffer + sizeof buffer, value);
  out.append(buffer, end);
}

// Recurses once per level of nesting, so the stack it needs grows with the depth of the value.
void JSONWriter::append(std::string& out, const Json& value) {
  switch (value.type()) {
    case Json::value_t::object: {
      out += '{';
      bool first = true;
      for (const auto& [key, member] : value.items()) {
        if (!first) out += ',';
        first = false;
        appendString(out, key);
        out += ':';
        append(out, member);
      }
      out += '}';
      return;
    }
    case Json::value_t::array: {
      out += '[';
      bool first = true;
      for (const Json& element : value) {
        if (!first) out += ',';
        first = false;
        append(out, element);
      }
      out += ']';
      return;
    }
    case Json::value_t::string:
      return appendString(out, value.get_ref<const Json::string_t&>());
    case Json::value_t::boolean:
      out += value.get<bool>() ? "true" : "false";
      return;
    case Json::value_t::number_integer:
      return appendInteger(out, value.get<Json::number_integer_t>());
    // Kept apart from the signed case because values above the long long maximum would not fit
    // appendInteger.
    case Json::value_t::number_unsigned:
      return appendUnsigned(out, value.get<Json::number_unsigned_t>());
    case Json::value_t::number_float:
      return appendDouble(out, value.get<Json::number_float_t>());
    case Json::value_t::binary:
      out += value.dump(-1, ' ', false, Json::error_handler_t::replace);
      return;
    case Json::value_t::discarded:
      // This marker is not JSON, so a discarded value from JSONReader has to be caught before
      // writing if the output is to be parsed again.
      out += "<discarded>";
      return;
    case Json::value_t::null:
      out += "null";
      return;
  }
}

std::string JSONWriter::write(const Json& value) {
  std::string out;
  append(out, value);
  return out;
}
