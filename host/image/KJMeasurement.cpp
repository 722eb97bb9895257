#include "host/image/KJMeasurement.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <optional>
#include <string>
#include <string_view>

namespace {

std::string_view trimmed(std::string_view text) {
  const char* blanks = " \t\r\n";
  size_t first = text.find_first_not_of(blanks);
  if (first == std::string_view::npos) return {};
  size_t last = text.find_last_not_of(blanks);
  return text.substr(first, last - first + 1);
}

bool endsWithIgnoringCase(std::string_view text, std::string_view suffix) {
  if (text.size() < suffix.size()) return false;
  std::string_view tail = text.substr(text.size() - suffix.size());
  for (size_t i = 0; i < suffix.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(tail[i])) != suffix[i]) return false;
  }
  return true;
}

// The whole text must be one finite decimal number.
std::optional<double> numberOf(std::string_view text) {
  text = trimmed(text);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  double value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  if (!std::isfinite(value)) return std::nullopt;
  return value;
}

}  // namespace

int KJ_Parse_GetMeasurement(const nlohmann::ordered_json& value, double* length, double reference) {
  if (length == nullptr) return KJMeasurementInvalid;
  if (value.is_number()) {
    double number = value.get<double>();
    if (!std::isfinite(number)) return KJMeasurementInvalid;
    *length = number;
    return KJMeasurementPixels;
  }
  if (!value.is_string()) return KJMeasurementInvalid;
  std::string_view text = trimmed(value.get_ref<const std::string&>());
  if (!text.empty() && text.back() == '%') {
    std::optional<double> percent = numberOf(text.substr(0, text.size() - 1));
    if (!percent || !std::isfinite(reference)) return KJMeasurementInvalid;
    *length = reference * *percent / 100;
    return KJMeasurementPercent;
  }
  if (endsWithIgnoringCase(text, "px")) text.remove_suffix(2);
  std::optional<double> pixels = numberOf(text);
  if (!pixels) return KJMeasurementInvalid;
  *length = *pixels;
  return KJMeasurementPixels;
}
