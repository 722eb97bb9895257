/*
 * Reads a length from a JSON number or text. Text loses its outer blanks and then its suffix, and
 * the rest must be a complete number. The output is written only after all checks, so a caller's
 * preset value survives a failure.
 */
#include "host/image/KJMeasurement.h"

#include <charconv>
#include <cmath>
#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/ASCIIText.h"

namespace {

constexpr std::string_view kBlanks = " \t\r\n";

bool endsWithPixels(std::string_view text) {
  return text.size() >= 2 && ASCIIText::equalsIgnoringCase(text.substr(text.size() - 2), "px");
}

// The whole text must be one finite decimal number.
std::optional<double> numberOf(std::string_view text) {
  // from_chars accepts neither leading blanks nor a plus sign, so both are removed first. Trimming
  // here also allows a blank before the suffix, as in "10 px".
  text = ASCIIText::trimmed(text, kBlanks);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  double value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Leftover characters make the whole text invalid: "12abc" is refused, not read as 12.
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  // from_chars also accepts "inf" and "nan", which are no lengths.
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
  std::string_view text = ASCIIText::trimmed(value.get_ref<const std::string&>(), kBlanks);
  if (!text.empty() && text.back() == '%') {
    // "25%" of a reference of 800 gives 200; a lone "%" leaves no number and is invalid.
    std::optional<double> percent = numberOf(text.substr(0, text.size() - 1));
    if (!percent || !std::isfinite(reference)) return KJMeasurementInvalid;
    *length = reference * *percent / 100;
    return KJMeasurementPercent;
  }
  if (endsWithPixels(text)) text.remove_suffix(2);
  std::optional<double> pixels = numberOf(text);
  if (!pixels) return KJMeasurementInvalid;
  *length = *pixels;
  return KJMeasurementPixels;
}
